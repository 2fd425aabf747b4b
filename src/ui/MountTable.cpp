#include "ui/MountTable.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

namespace orbitrove::ui {

namespace {

// The kernel writes space, tab, newline and backslash in paths as octal escapes (\040 ...).
QString Unescape(const QString& field) {
    QString out;
    for (int i = 0; i < field.size(); ++i) {
        if (field[i] == QLatin1Char('\\') && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out += QChar(code);
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

bool RamBacked(const QString& type) { return type == QLatin1String("tmpfs") || type == QLatin1String("ramfs"); }

// Floppy and optical drives by device or file system; a desktop's automounter marks what it
// mounted from a hot-plugged device (a USB stick, a card) with its helper option.
bool RemovableMedia(const QString& device, const QString& type, const QString& options) {
    static const QRegularExpression kDrive(QStringLiteral("^/dev/(fd|sr|scd|cdrom|dvd)[0-9]*$"));
    if (kDrive.match(device).hasMatch())
        return true;
    if (type == QLatin1String("iso9660") || type == QLatin1String("udf"))
        return true;
    return options.split(QLatin1Char(',')).contains(QStringLiteral("uhelper=udisks2"));
}

}  // namespace

QSet<QString> UnofferedTopLevelFolders(const QString& mountTable) {
    QSet<QString> names;
    if (mountTable.isEmpty())
        return names;
    QFile file(mountTable);
    // /proc files report no size: read line by line until the end.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return names;
    while (!file.atEnd()) {
        const QStringList fields = QString::fromUtf8(file.readLine()).simplified().split(QLatin1Char(' '));
        if (fields.size() < 4)
            continue;
        const QString mountPoint = Unescape(fields[1]);
        const QStringList parts = mountPoint.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!mountPoint.startsWith(QLatin1Char('/')) || parts.isEmpty())
            continue;
        const bool topLevel = parts.size() == 1;
        if ((topLevel && RamBacked(fields[2])) || RemovableMedia(Unescape(fields[0]), fields[2], fields[3]))
            names.insert(parts.first());
    }
    return names;
}

}  // namespace orbitrove::ui
