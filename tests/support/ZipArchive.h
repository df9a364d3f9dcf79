/*
 * Builds ZIP archives in memory from a list of entries. The adding methods append to that list and
 * return the object, so calls can be chained. bytes() walks the list in order, writing each
 * entry's header, name and content to one buffer while it gathers the matching directory records
 * in another; it then appends that directory and the end record. writeTo() saves the same bytes to
 * a file.
 */
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <array>

// Writes a small ZIP archive without compression, so that tests can make exactly the entries
// they need (files with their modes, folders, links, and names no archiver would write).
class ZipArchive
{
public:
    // The mode holds permission bits alone, because the regular-file type is added here: 0644 is
    // stored as 0100644.
    ZipArchive &file(const QString &name, const QByteArray &content, quint32 mode = 0644)
    {
        m_entries.append({name, content, 0100000 | mode});
        return *this;
    }
    ZipArchive &folder(const QString &name)
    {
        // The trailing slash is what marks a folder in a ZIP, so "docs" becomes "docs/" and
        // "docs/" stays as it is.
        m_entries.append({name.endsWith(QLatin1Char('/')) ? name : name + QLatin1Char('/'), {}, 040755});
        return *this;
    }
    ZipArchive &link(const QString &name, const QString &target)
    {
        // A symbolic link is stored as an entry whose content is the target path; the type bits in
        // 0120777 tell it from a file.
        m_entries.append({name, target.toUtf8(), 0120777});
        return *this;
    }

    QByteArray bytes() const
    {
        QByteArray out;
        QByteArray directory;
        for (const Entry &entry : m_entries) {
            const QByteArray name = entry.name.toUtf8();
            const quint32 crc = crc32(entry.content);
            // Taken before this entry's header is written, because the directory record must point
            // at the start of that header.
            const auto offset = static_cast<quint32>(out.size());
            put32(out, 0x04034b50);
            putCommon(out, crc, entry.content.size(), name.size());
            out += name;
            out += entry.content;

            put32(directory, 0x02014b50);
            put16(directory, 0x0314); // made on Unix, so the modes count
            putCommon(directory, crc, entry.content.size(), name.size());
            put16(directory, 0); // comment
            put16(directory, 0); // disk
            put16(directory, 0); // internal attributes
            // The Unix mode belongs in the upper half of the external attributes: 0100644 is
            // 0x81a4 and gives 0x81a40000.
            put32(directory, entry.mode << 16);
            put32(directory, offset);
            directory += name;
        }
        // Also measured before the append, since the end record needs the place where the
        // directory begins.
        const auto directoryOffset = static_cast<quint32>(out.size());
        out += directory;
        put32(out, 0x06054b50);
        put16(out, 0);
        put16(out, 0);
        // The count appears twice, for this disk and for the whole archive, which are the same in
        // a single-part archive.
        put16(out, static_cast<quint16>(m_entries.size()));
        put16(out, static_cast<quint16>(m_entries.size()));
        put32(out, static_cast<quint32>(directory.size()));
        put32(out, directoryOffset);
        put16(out, 0);
        return out;
    }

    bool writeTo(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes()) >= 0;
    }

private:
    struct Entry
    {
        QString name;
        QByteArray content;
        quint32 mode;
    };

    // ZIP numbers are little-endian, so the low byte goes first: 0x0314 is written as 14 03.
    static void put16(QByteArray &out, quint16 value)
    {
        out.append(static_cast<char>(value & 0xff));
        out.append(static_cast<char>(value >> 8));
    }
    static void put32(QByteArray &out, quint32 value)
    {
        put16(out, static_cast<quint16>(value & 0xffff));
        put16(out, static_cast<quint16>(value >> 16));
    }
    // Version needed, flags, stored, 1980-01-01 00:00, digest, sizes, name length, no extra field.
    static void putCommon(QByteArray &out, quint32 crc, qsizetype size, qsizetype nameLength)
    {
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        // A packed date of day 1 plus month 1 shifted left by five, with year 0 meaning 1980.
        put16(out, 0x21);
        put32(out, crc);
        // Compressed and plain size are equal because the content is stored as it is.
        put32(out, static_cast<quint32>(size));
        put32(out, static_cast<quint32>(size));
        put16(out, static_cast<quint16>(nameLength));
        put16(out, 0);
    }
    static quint32 crc32(const QByteArray &data)
    {
        // Built on the first call and shared by later ones.
        static const std::array<quint32, 256> table = [] {
            std::array<quint32, 256> values{};
            for (quint32 i = 0; i < 256; ++i) {
                quint32 c = i;
                for (int k = 0; k < 8; ++k)
                    c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
                values[i] = c;
            }
            return values;
        }();
        // Starts with all bits set and is inverted at the end, so empty content such as a folder's
        // gives 0.
        quint32 crc = 0xffffffffu;
        for (const char byte : data)
            crc = table[(crc ^ static_cast<quint8>(byte)) & 0xff] ^ (crc >> 8);
        return crc ^ 0xffffffffu;
    }

    QList<Entry> m_entries;
};
