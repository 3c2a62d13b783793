// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "texts/Language.h"

#include <QByteArray>
#include <QString>

// The language of a page: the one its link chose ("zh" or "en", the
// switch on every page), else the first of the browser's Accept-Language
// that the dashboard speaks (by its q weights; Simplified Chinese in
// Chinese, Traditional and every other in English, as the command line
// takes them), else English.
Language pageLanguage(const QString &chosen, const QByteArray &acceptLanguage);

// The switch's value of a language: "zh" or "en".
QString languageCode(Language language);
