// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/system/DroppedFile.h"

#include <QMimeData>
#include <QUrl>

// Gives a path only when the drag carries exactly one URL and that is a local file; otherwise, or
// for null, an empty string.
QString droppedFile(const QMimeData *data)
{
    if (!data || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile())
        return {};
    return data->urls().constFirst().toLocalFile();
}
