#pragma once

#include <QByteArray>
#include <QString>

// The `chips` command: one line per chip of the catalogue, in menu order:
// the name for --chip, the family, the size in bytes, and the window's
// caption.
QString chipListing();

// The `ports` command: for COM1..COM8 the device each opens, whether it
// exists, whether this user may open it, whether another process holds it,
// and what to do about a problem. As text, or as one JSON array.
QString portListing();
QByteArray portListingJson();
