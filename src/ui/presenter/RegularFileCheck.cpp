// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/presenter/RegularFileCheck.h"

#include "image/FileKind.h"
#include "texts/WindowTexts.h"

namespace {

// Refuses a path whose kind has a row in the table, showing an error that names the kind, and lets
// the others pass.
struct KindName {
    FileKind kind;
    WindowText name;
};
constexpr KindName kKindNames[] = {
    {FileKind::Folder, WindowText::KindFolder},
    {FileKind::NamedPipe, WindowText::KindNamedPipe},
    {FileKind::CharacterDevice, WindowText::KindCharacterDevice},
    {FileKind::BlockDevice, WindowText::KindBlockDevice},
    {FileKind::Socket, WindowText::KindSocket},
    {FileKind::Other, WindowText::KindOther},
};

} // namespace

bool regularFileOrRefused(const QString &path, WindowServices &windows)
{
    const FileKind kind = fileKindOf(path);
    for (const KindName &entry : kKindNames) {
        if (entry.kind == kind) {
            // The carriage return puts the message on a line of its own below the path.
            windows.showError(path + u'\r' + Text(WindowText::NotRegularFile).arg(Text(entry.name)));
            return false;
        }
    }
    // A kind without a row passes, so a kind added to FileKind is accepted until it is listed
    // above.
    return true;
}
