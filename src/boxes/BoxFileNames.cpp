// SPDX-License-Identifier: GPL-3.0-or-later
#include "boxes/BoxFileNames.h"

#include <QDir>
#include <QFileInfo>

#include <map>
#include <vector>

namespace {
QStringList components(const QString &port)
{
    QStringList parts = QDir::cleanPath(port).split(u'/', Qt::SkipEmptyParts);
    parts.removeAll(QStringLiteral("."));
    return parts.isEmpty() ? QStringList{port} : parts;
}

QString lastComponents(const QStringList &parts, qsizetype count)
{
    return parts.mid(parts.size() - count).join(u'_');
}
} // namespace

QStringList portLabels(const QStringList &ports, QString *error)
{
    std::vector<QStringList> parts;
    for (const QString &port : ports)
        parts.push_back(components(port));
    std::vector<qsizetype> depth(parts.size(), 1);
    for (;;) {
        QStringList labels;
        std::map<QString, std::vector<std::size_t>> byName;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            labels << lastComponents(parts[i], depth[i]);
            byName[labels.back().toLower()].push_back(i);
        }
        bool clash = false;
        for (const auto &[name, boxes] : byName) {
            if (boxes.size() < 2)
                continue;
            clash = true;
            bool grew = false;
            for (std::size_t i : boxes) {
                if (depth[i] < parts[i].size()) {
                    ++depth[i];
                    grew = true;
                }
            }
            if (!grew) {
                *error = QStringLiteral("--port %1 and --port %2 would write files of the same name (with \"%3\" "
                                        "in it); give the boxes ports with names that differ")
                             .arg(ports[boxes[0]], ports[boxes[1]], labels[static_cast<qsizetype>(boxes[0])]);
                return {};
            }
        }
        if (!clash)
            return labels;
    }
}

QString fileForBox(const QString &file, const QString &label)
{
    const QFileInfo info(file);
    const QString suffix = info.suffix();
    const QString stem = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    const QString name = stem + u'-' + QFileInfo(label).fileName() + (suffix.isEmpty() ? QString() : u'.' + suffix);
    return info.path() == QLatin1String(".") && !file.startsWith(QLatin1String("./")) ? name
                                                                                       : info.path() + u'/' + name;
}
