/*
 * Streams rows into a BIFF8 .xls workbook and wraps it in a version 3 compound file. Calls must
 * run beginRow(), the add* cell calls, endRow() for each row, then finish() exactly once. Sheet
 * records gather in a memory buffer that is spilled to a temporary file. Texts longer than 255
 * characters go into a shared string table held in a second temporary file. finish() writes the
 * workbook globals, the string table and the sheet file into the Workbook stream, followed by the
 * FAT, mini FAT or DIFAT sectors. Errors are sticky: the first message is kept and later calls
 * report failure.
 */
#include "export/XlsWriter.h"

#include <QDir>
#include <QIODevice>
#include <QTemporaryFile>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{

// BIFF8 record types.
enum : quint16 {
    BOF = 0x0809,
    EOF_ = 0x000A,
    CODEPAGE = 0x0042,
    WINDOW1 = 0x003D,
    DATEMODE = 0x0022,
    FONT = 0x0031,
    XF = 0x00E0,
    STYLE = 0x0293,
    BOUNDSHEET = 0x0085,
    SST = 0x00FC,
    EXTSST = 0x00FF,
    CONTINUE = 0x003C,
    DIMENSIONS = 0x0200,
    WINDOW2 = 0x023E,
    ROW = 0x0208,
    LABEL = 0x0204,
    LABELSST = 0x00FD,
    NUMBER = 0x0203,
    RK = 0x027E,
};

// Largest data part of one record.
constexpr int MaxRecordData = 8224;
// Texts up to this length go into a LABEL record of their own.
constexpr int MaxLabelText = 255;
// The cell format every cell uses: the first cell XF after the 15 style XFs.
constexpr quint16 CellXf = 15;
// Once this many sheet bytes are buffered, endRow() writes them to the temporary sheet file. The
// buffer starts 64 KiB larger so that most rows fit without resizing.
constexpr int SheetBufferLimit = 1 << 20;
// Integers up to this size are held exactly by a cell's double.
constexpr qint64 MaxExactInteger = qint64(1) << 53;

// Compound file sector markers.
constexpr quint32 FreeSector = 0xFFFFFFFF;
// These values fill FAT entries: the end of a sector chain, a sector that holds FAT entries, and a
// sector that holds DIFAT entries.
constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr quint32 FatSector = 0xFFFFFFFD;
constexpr quint32 DifatSector = 0xFFFFFFFC;
constexpr quint32 NoStream = 0xFFFFFFFF;
// 512 and 64 bytes match the shifts 9 and 6 written in the header. A stream shorter than 4096
// bytes goes in the mini stream. The header lists up to 109 FAT sectors, and each 512-byte sector
// holds 128 four-byte entries.
constexpr int SectorSize = 512;
constexpr int MiniSectorSize = 64;
constexpr int MiniStreamCutoff = 4096;
constexpr int HeaderDifatEntries = 109;
constexpr int EntriesPerSector = SectorSize / 4;

// put8, put16 and put32 append little-endian values to the end of the array.
void put8(QByteArray &b, quint8 v)
{
    b.append(char(v));
}

void put16(QByteArray &b, quint16 v)
{
    const char c[2] = {char(v & 0xFF), char(v >> 8)};
    b.append(c, 2);
}

void put32(QByteArray &b, quint32 v)
{
    const char c[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF),
                       char(v >> 24)};
    b.append(c, 4);
}

// set16 and set32 overwrite bytes already in the array, so `at` plus the value's size must not
// exceed its size.
void set16(QByteArray &b, int at, quint16 v)
{
    qToLittleEndian(v, b.data() + at);
}

void set32(QByteArray &b, int at, quint32 v)
{
    qToLittleEndian(v, b.data() + at);
}

// Each record is a 2-byte type and a 2-byte length followed by the data. The length is cut to 16
// bits, so callers keep the data within MaxRecordData.
void putRecord(QByteArray &b, quint16 type, const QByteArray &data)
{
    put16(b, type);
    put16(b, quint16(data.size()));
    b.append(data);
}

// A text needs the two-byte form when a character lies above Latin-1.
bool isWide(const QChar *p, qsizetype n)
{
    // Any character above 0xFF forces the whole text into two-byte characters.
    for (qsizetype i = 0; i < n; ++i)
        if (p[i].unicode() > 0xFF)
            return true;
    return false;
}

// The RK form of a number (a 30-bit integer or hundredths, or a double
// whose lower 34 bits are zero), when it holds the number exactly.
std::optional<quint32> rkOf(double value)
{
    // 2^29 bounds the signed 30-bit integer that an RK value holds after the value is shifted left
    // by 2. Examples: 42 gives (42<<2)|2 = 170. 0.5 is not an integer, but its hundredths are 50
    // and 50/100 equals 0.5, so it gives (50<<2)|3 = 203. 1e10 fits neither range, but its low 34
    // bits are zero, so its high 32 bits are used. Negative integers keep their two's complement
    // in the 30 bits.
    constexpr double Limit = double(1 << 29);
    if (value >= -Limit && value < Limit && double(qint32(value)) == value)
        return (quint32(qint32(value)) << 2) | 2;
    const double hundredths = std::round(value * 100);
    if (hundredths >= -Limit && hundredths < Limit && double(qint32(hundredths)) / 100 == value)
        return (quint32(qint32(hundredths)) << 2) | 3;
    quint64 bits;
    std::memcpy(&bits, &value, sizeof bits);
    if ((bits & 0x3FFFFFFFFull) == 0)
        return quint32(bits >> 32);
    return std::nullopt;
}

// Any byte from 0x80 upward belongs to a multibyte UTF-8 sequence, so the text is not copied byte
// for byte.
bool isAscii(QByteArrayView text)
{
    for (const char c : text)
        if (uchar(c) >= 0x80)
            return false;
    return true;
}

// The wide form writes UTF-16 units in little-endian order. The narrow form keeps only the low
// byte, so it is correct only when isWide() returned false.
void putChars(QByteArray &b, const QChar *p, qsizetype n, bool wide)
{
    if (wide) {
        const qsizetype at = b.size();
        b.resize(at + 2 * n);
        qToLittleEndian<quint16>(p, n, b.data() + at);
    } else {
        const qsizetype at = b.size();
        b.resize(at + n);
        char *out = b.data() + at;
        for (qsizetype i = 0; i < n; ++i)
            out[i] = char(p[i].unicode());
    }
}

// A name of one-byte length (fonts, sheets).
void putShortString(QByteArray &b, const QString &text)
{
    // The length is written in one byte, so only names shorter than 256 characters fit. Fonts and
    // sheets here use short fixed names.
    const bool wide = isWide(text.constData(), text.size());
    put8(b, quint8(text.size()));
    put8(b, wide ? 1 : 0);
    putChars(b, text.constData(), text.size(), wide);
}

QByteArray bofData(quint16 kind)
{
    QByteArray d;
    put16(d, 0x0600); // BIFF8
    put16(d, kind);   // 0x0005 workbook globals, 0x0010 worksheet
    put16(d, 0x0DBB); // build
    put16(d, 0x07CC); // year
    put32(d, 0);      // file history
    put32(d, 0x0006); // lowest version that can read the file
    return d;
}

QByteArray xfData(quint16 font, bool style)
{
    QByteArray d;
    put16(d, font);
    put16(d, 0);                       // number format: General
    // Flags a style XF, or a cell XF based on style 0. The single cell XF is what CellXf refers
    // to.
    put16(d, style ? 0xFFF5 : 0x0001); // locked; a style XF, or a cell XF of style 0
    put8(d, 0x20);                     // aligned to the bottom
    put8(d, 0);                        // no rotation
    put8(d, 0);                        // no indent
    put8(d, style && font != 0 ? 0xF4 : 0x00);
    put32(d, 0); // no borders
    put32(d, 0);
    put16(d, 0x20C0); // default pattern colours
    return d;
}

// A short write counts as a failure, just like an error.
bool writeAll(QIODevice &out, const QByteArray &bytes)
{
    return out.write(bytes) == bytes.size();
}

bool copyFile(QFile &from, QIODevice &out)
{
    // The temporary file is positioned at its end after writing, so it is read again from the
    // start. Chunks are 1 MiB.
    if (!from.seek(0))
        return false;
    QByteArray chunk;
    while (!from.atEnd()) {
        // An empty read before atEnd() means a read error and ends the copy as a failure.
        chunk = from.read(1 << 20);
        if (chunk.isEmpty() || !writeAll(out, chunk))
            return false;
    }
    return true;
}

// Builds one 128-byte directory entry. An empty entry (type 0) has only its three links set to
// NoStream.
QByteArray directoryEntry(const QString &name, quint8 type, quint32 child, quint32 start,
                          quint64 size)
{
    QByteArray e(128, '\0');
    if (type == 0) {
        set32(e, 68, NoStream);
        set32(e, 72, NoStream);
        set32(e, 76, NoStream);
        return e;
    }
    for (int i = 0; i < name.size(); ++i)
        set16(e, 2 * i, name.at(i).unicode());
    // Gives the name length in bytes, including the terminating zero. For example, "Workbook" has
    // 8 characters, so the length is 18.
    set16(e, 64, quint16(2 * (name.size() + 1)));
    e[66] = char(type);
    e[67] = 1; // black
    set32(e, 68, NoStream);
    set32(e, 72, NoStream);
    // The child link lets the root entry point at the entry given by the caller. The Workbook
    // entry passes NoStream.
    set32(e, 76, child);
    // Holds the first sector of the stream, with its 64-bit size split into low and high 32-bit
    // halves.
    set32(e, 116, start);
    set32(e, 120, quint32(size));
    set32(e, 124, quint32(size >> 32));
    return e;
}

// Emits one 512-byte sector made of the 128 entries starting at `from`. Positions past the end of
// the list are filled with FreeSector.
QByteArray sectorOf(const QList<quint32> &entries, int from)
{
    QByteArray s;
    s.reserve(SectorSize);
    for (int i = 0; i < EntriesPerSector; ++i) {
        const int at = from + i;
        put32(s, at < entries.size() ? entries[at] : FreeSector);
    }
    return s;
}

// The fixed fields take 76 bytes (8 + 16 + 10 + 6 + 36) and the 109 DIFAT entries take 436 bytes,
// which makes exactly one 512-byte sector.
QByteArray compoundHeader(quint32 fatSectors, quint32 firstDirectory, quint32 firstMiniFat,
                          quint32 miniFatSectors, quint32 firstDifat, quint32 difatSectors,
                          const QList<quint32> &fatSectorList)
{
    QByteArray h;
    h.reserve(SectorSize);
    const unsigned char signature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
    h.append(reinterpret_cast<const char *>(signature), 8);
    h.append(16, '\0'); // class id
    put16(h, 0x003E);   // minor version
    put16(h, 0x0003);   // major version 3: 512-byte sectors
    put16(h, 0xFFFE);   // little-endian
    put16(h, 9);        // sector size 2^9
    put16(h, 6);        // mini sector size 2^6
    h.append(6, '\0');
    put32(h, 0); // directory sectors (always 0 in version 3)
    put32(h, fatSectors);
    put32(h, firstDirectory);
    put32(h, 0); // transactions not used
    put32(h, MiniStreamCutoff);
    put32(h, firstMiniFat);
    put32(h, miniFatSectors);
    put32(h, firstDifat);
    put32(h, difatSectors);
    // Only the first 109 FAT sector numbers fit here. Any further ones go to DIFAT sectors.
    for (int i = 0; i < HeaderDifatEntries; ++i)
        put32(h, i < fatSectorList.size() ? fatSectorList[i] : FreeSector);
    return h;
}

// Four 128-byte entries fill exactly one sector. The root's child is entry 1, the Workbook stream.
QByteArray directorySector(quint32 rootStart, quint64 rootSize, quint32 workbookStart,
                           quint64 workbookSize)
{
    QByteArray d;
    d += directoryEntry(QStringLiteral("Root Entry"), 5, 1, rootStart, rootSize);
    d += directoryEntry(QStringLiteral("Workbook"), 2, NoStream, workbookStart, workbookSize);
    d += directoryEntry(QString(), 0, NoStream, 0, 0);
    d += directoryEntry(QString(), 0, NoStream, 0, 0);
    return d;
}

} // namespace

// Headings beyond MaxColumns are dropped, and the column count follows the kept headings. Cells
// past that count are written as empty.
XlsWriter::XlsWriter(const QStringList &headings)
    : m_headings(headings.mid(0, MaxColumns)), m_columns(int(m_headings.size()))
{
}

XlsWriter::~XlsWriter() = default;

// Only the first failure's message survives. Returning false lets callers write `return
// fail(...)`.
bool XlsWriter::fail(const QString &why)
{
    if (m_error.isEmpty())
        m_error = why;
    return false;
}

// The sheet file is created on the first row or on finish(). After that, the call only reports
// whether an error has happened.
bool XlsWriter::ensureOpen()
{
    if (m_sheetFile)
        return m_error.isEmpty();
    m_sheetFile = std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("xls")));
    if (!m_sheetFile->open())
        return fail(m_sheetFile->errorString());
    // The first sheet, with its heading row, is started as soon as the file opens.
    m_sheetBuffer.resize(SheetBufferLimit + 64 * 1024);
    beginSheet();
    return true;
}

// Writes the buffered sheet bytes to the file. A partial write leaves m_buffered unchanged and
// sets the error.
bool XlsWriter::flushSheetBuffer()
{
    if (m_buffered == 0)
        return true;
    if (m_sheetFile->write(m_sheetBuffer.constData(), m_buffered) != m_buffered)
        return fail(m_sheetFile->errorString());
    m_buffered = 0;
    return true;
}

// Grows the buffer by at least double, so the returned pointer stays valid only until the next
// call. The caller advances m_buffered.
uchar *XlsWriter::room(qsizetype bytes)
{
    if (m_buffered + bytes > m_sheetBuffer.size())
        m_sheetBuffer.resize(std::max(2 * m_sheetBuffer.size(), m_buffered + bytes));
    return reinterpret_cast<uchar *>(m_sheetBuffer.data()) + m_buffered;
}

void XlsWriter::putSheetRecord(quint16 type, const QByteArray &data)
{
    QByteArray record;
    putRecord(record, type, data);
    std::memcpy(room(record.size()), record.constData(), size_t(record.size()));
    m_buffered += record.size();
}

void XlsWriter::beginSheet()
{
    const bool first = m_sheetStarts.isEmpty();
    // A sheet's start is its offset within the sheet file: the bytes already written plus the
    // bytes buffered. finish() later adds the size of the globals to it.
    m_sheetStarts.append(m_sheetFile->pos() + m_buffered);
    putSheetRecord(BOF, bofData(0x0010));
    // The offset of the DIMENSIONS placeholder is remembered so that endSheet() can patch in the
    // final row count.
    m_dimensionsAt = m_sheetFile->pos() + m_buffered;
    putSheetRecord(DIMENSIONS, QByteArray(14, '\0')); // filled in by endSheet()
    QByteArray window;
    put16(window, first ? 0x06B6 : 0x00B6); // grid, headers, zeros; the first tab selected
    put16(window, 0);                       // top row
    put16(window, 0);                       // left column
    put16(window, 0x40);                    // grid colour: automatic
    put16(window, 0);
    put16(window, 0); // zoom of page-break preview: default
    put16(window, 0); // zoom: default
    put32(window, 0);
    putSheetRecord(WINDOW2, window);
    m_rowInSheet = 0;
    // Every sheet, including each overflow sheet, repeats the headings as its row 0.
    openRow();
    for (const QString &heading : std::as_const(m_headings))
        addText(heading);
    closeRow();
}

bool XlsWriter::endSheet()
{
    putSheetRecord(EOF_, QByteArray());
    // The buffer is flushed first so that the placeholder being patched is already in the file.
    if (!flushSheetBuffer())
        return false;
    QByteArray dims;
    put32(dims, 0);
    // m_rowInSheet is one past the last row used, and this is the first row not used.
    put32(dims, quint32(m_rowInSheet));
    put16(dims, 0);
    put16(dims, quint16(m_columns));
    put16(dims, 0);
    const qint64 end = m_sheetFile->pos();
    // The +4 skips the record header to reach the data. Seeking back to the end lets the next
    // sheet append after EOF.
    if (!m_sheetFile->seek(m_dimensionsAt + 4) || m_sheetFile->write(dims) != dims.size() ||
        !m_sheetFile->seek(end))
        return fail(m_sheetFile->errorString());
    return true;
}

void XlsWriter::openRow()
{
    m_rowStart = m_buffered;
    m_column = 0;
    m_rowHasCells = false;
    // A ROW record takes 20 bytes: a 4-byte header and 16 bytes of data giving the row index and
    // the column span.
    uchar *p = room(20);
    qToLittleEndian<quint16>(ROW, p);
    qToLittleEndian<quint16>(16, p + 2);
    qToLittleEndian<quint16>(quint16(m_rowInSheet), p + 4);
    qToLittleEndian<quint16>(0, p + 6);
    qToLittleEndian<quint16>(quint16(m_columns), p + 8);
    qToLittleEndian<quint16>(0x00FF, p + 10); // default height
    qToLittleEndian<quint32>(0, p + 12);
    qToLittleEndian<quint32>(0x000F0100, p + 16);
    m_buffered += 20;
    // The row is counted now, so cell records use m_rowInSheet - 1 as their row index.
    ++m_rowInSheet;
}

void XlsWriter::closeRow()
{
    // A row with no cell records is cut from the buffer. Its row number stays used, so it appears
    // as a blank row.
    if (!m_rowHasCells)
        m_buffered = m_rowStart; // every cell empty: no row at all
}

// Reserves a cell record: a 4-byte header, then row, column and XF (6 bytes), then `size` bytes of
// payload. Returns the payload pointer and moves on to the next column.
uchar *XlsWriter::cellRecord(quint16 type, quint16 size)
{
    uchar *p = room(4 + 6 + size);
    qToLittleEndian<quint16>(type, p);
    qToLittleEndian<quint16>(quint16(6 + size), p + 2);
    qToLittleEndian<quint16>(quint16(m_rowInSheet - 1), p + 4);
    qToLittleEndian<quint16>(quint16(m_column), p + 6);
    qToLittleEndian<quint16>(CellXf, p + 8);
    m_buffered += 4 + 6 + size;
    m_rowHasCells = true;
    ++m_column;
    return p + 10;
}

// An empty cell writes no record and only advances the column.
void XlsWriter::addEmpty()
{
    ++m_column;
}

void XlsWriter::addText(QStringView text)
{
    // Cells past the last heading column and empty texts become empty cells.
    if (m_column >= m_columns || text.isEmpty()) {
        addEmpty();
        return;
    }
    const qsizetype length = std::min<qsizetype>(text.size(), MaxCellText);
    // Up to 255 characters are written inline as a LABEL. Longer texts, capped at MaxCellText, go
    // to the shared string table.
    if (length > MaxLabelText) {
        // m_sstCount is read before appendSharedString() increments it, so it gives the index of
        // the string about to be added.
        qToLittleEndian<quint32>(m_sstCount, cellRecord(LABELSST, 4));
        appendSharedString(text.first(length));
        return;
    }
    const QChar *chars = text.constData();
    // The narrow form is chosen only when every kept character fits in one byte. For example,
    // "abc" has a payload of 3 + 3 = 6 bytes, and a two-character Chinese text has 3 + 4 = 7.
    const bool wide = isWide(chars, length);
    uchar *p = cellRecord(LABEL, quint16(3 + (wide ? 2 : 1) * length));
    qToLittleEndian<quint16>(quint16(length), p);
    p[2] = wide ? 1 : 0;
    p += 3;
    if (wide) {
        qToLittleEndian<quint16>(chars, length, p);
    } else {
        for (qsizetype i = 0; i < length; ++i)
            p[i] = uchar(chars[i].unicode());
    }
}

// There is no column check here. Callers pass at most 255 single-byte characters: ASCII text from
// addUtf8() or the decimal digits of an integer.
void XlsWriter::addLatin1(QByteArrayView text)
{
    uchar *p = cellRecord(LABEL, quint16(3 + text.size()));
    qToLittleEndian<quint16>(quint16(text.size()), p);
    p[2] = 0;
    std::memcpy(p + 3, text.data(), size_t(text.size()));
}

// Text is cut to 3 * MaxCellText + 3 bytes first. No UTF-16 unit needs more than three bytes of
// UTF-8, so the decoded text still reaches the character cap that addText() applies.
void XlsWriter::addUtf8(QByteArrayView utf8)
{
    if (m_column >= m_columns || utf8.isEmpty()) {
        addEmpty();
        return;
    }
    // Plain ASCII is its own one-byte form.
    if (utf8.size() <= MaxLabelText && isAscii(utf8)) {
        addLatin1(utf8);
        return;
    }
    // A cell keeps MaxCellText characters; three bytes give at least one.
    utf8.truncate(std::min<qsizetype>(utf8.size(), 3 * qsizetype(MaxCellText) + 3));
    // The text is decoded into the reused m_decoded buffer, and `end` marks how much of it was
    // filled.
    m_decoded.resize(m_utf8.requiredSpace(utf8.size()));
    QChar *end = m_utf8.appendToBuffer(m_decoded.data(), utf8);
    addText(QStringView(m_decoded.constData(), end));
}

// An RK record stores the number in 4 bytes. Other values take an 8-byte NUMBER record.
void XlsWriter::addDouble(double value)
{
    if (const std::optional<quint32> rk = rkOf(value)) {
        qToLittleEndian<quint32>(*rk, cellRecord(RK, 4));
        return;
    }
    qToLittleEndian<double>(value, cellRecord(NUMBER, 8));
}

void XlsWriter::addNumber(double value)
{
    if (m_column >= m_columns) {
        addEmpty();
        return;
    }
    // Infinities and NaN are written as the text QString::number gives for them, such as "inf".
    if (!std::isfinite(value)) {
        addText(QString::number(value));
        return;
    }
    addDouble(value);
}

void XlsWriter::addInteger(qint64 value)
{
    if (m_column >= m_columns) {
        addEmpty();
        return;
    }
    // Beyond ±2^53 a double rounds the value, so it is written as decimal text. For example,
    // 9007199254740993 would otherwise appear as ...992.
    if (value < -MaxExactInteger || value > MaxExactInteger) {
        addLatin1(QByteArray::number(value));
        return;
    }
    addDouble(double(value));
}

// The first record written is SST and later ones are CONTINUE. m_sstWritten counts every byte
// written, including headers, and finish() uses it to size the globals.
bool XlsWriter::flushSstRecord(bool last)
{
    QByteArray head;
    put16(head, m_sstWritten == 0 ? SST : CONTINUE);
    put16(head, quint16(m_sstRecord.size()));
    if (m_sstFile->write(head) != head.size() ||
        m_sstFile->write(m_sstRecord) != m_sstRecord.size())
        return fail(m_sstFile->errorString());
    // m_sstWritten becomes the base that later EXTSST offsets count from.
    m_sstWritten += head.size() + m_sstRecord.size();
    m_sstRecord.clear();
    if (!last)
        m_sstRecord.reserve(MaxRecordData);
    return true;
}

void XlsWriter::appendSharedString(QStringView text)
{
    // The string file is created on the first long text. Its first 8 bytes hold the total and
    // unique counts, which finish() fills in.
    if (!m_sstFile) {
        m_sstFile =
            std::make_unique<QTemporaryFile>(QDir::temp().filePath(QStringLiteral("xlssst")));
        if (!m_sstFile->open()) {
            fail(m_sstFile->errorString());
            return;
        }
        m_sstRecord.reserve(MaxRecordData);
        m_sstRecord.append(8, '\0'); // string counts, filled in by finish()
    }
    // One flag covers the whole string, so a single wide character makes every part two bytes per
    // character.
    const bool wide = isWide(text.constData(), text.size());
    const int charSize = wide ? 2 : 1;
    // The length and flags of a string never part; its first character
    // stays with them.
    if (MaxRecordData - m_sstRecord.size() < 3 + charSize)
        flushSstRecord(false);
    // Every 8th string records two values for EXTSST. The first is its offset from the start of
    // the SST data, including the 4-byte header of the current record. The second is its offset
    // within that record.
    if (m_sstCount % 8 == 0)
        m_sstMarks.append(
            {quint32(m_sstWritten + 4 + m_sstRecord.size()), quint16(4 + m_sstRecord.size())});
    // Space was checked just before this, so these 3 bytes and at least one character fit in the
    // current record.
    put16(m_sstRecord, quint16(text.size()));
    put8(m_sstRecord, wide ? 1 : 0);
    qsizetype at = 0;
    const qsizetype n = text.size();
    for (;;) {
        // Takes as many characters as the record still holds. If a cut would fall between the
        // halves of a surrogate pair, one character is moved back.
        qsizetype take =
            std::min<qsizetype>(n - at, (MaxRecordData - m_sstRecord.size()) / charSize);
        // Keep the two halves of a surrogate pair in one record.
        if (take > 0 && at + take < n && text.at(at + take - 1).isHighSurrogate())
            --take;
        putChars(m_sstRecord, text.constData() + at, take, wide);
        at += take;
        if (at == n)
            break;
        // Each new CONTINUE record starts empty and begins with the restated flags byte, then the
        // rest of the characters.
        flushSstRecord(false);
        put8(m_sstRecord, wide ? 1 : 0); // a continued string restates its flags
    }
    // Strings are never merged, so the index given to LABELSST is simply this running count.
    ++m_sstCount;
}

// Starts a data row and opens the sheet file the first time it is called.
bool XlsWriter::beginRow()
{
    if (m_finished)
        return fail(QStringLiteral("workbook already finished"));
    if (!ensureOpen())
        return false;
    // The heading row counts toward MaxRowsPerSheet. A full sheet is closed and a new one is
    // started with the headings repeated.
    if (m_rowInSheet == MaxRowsPerSheet) {
        if (!endSheet())
            return false;
        beginSheet();
    }
    openRow();
    return true;
}

// Ends a data row. m_rows counts data rows only, not heading rows.
bool XlsWriter::endRow()
{
    closeRow();
    ++m_rows;
    // Returns false if any earlier failure occurred, including one from the string table.
    if (m_buffered >= SheetBufferLimit)
        return flushSheetBuffer();
    return m_error.isEmpty();
}

// Writes one row of text cells by calling beginRow(), addText() for each cell, then endRow().
bool XlsWriter::addRow(const QStringList &cells)
{
    if (!beginRow())
        return false;
    for (const QString &cell : cells)
        addText(cell);
    return endRow();
}

// Builds the globals that come before the SST. Its size depends only on the number of sheets, so
// finish() can measure it with placeholder offsets.
QByteArray XlsWriter::globalsPrefix(const QList<quint32> &sheetOffsets) const
{
    QByteArray g;
    putRecord(g, BOF, bofData(0x0005));
    QByteArray d;
    put16(d, 1200); // text is UTF-16
    putRecord(g, CODEPAGE, d);
    d.clear();
    put16(d, 0);      // left
    put16(d, 0);      // top
    put16(d, 0x4000); // width
    put16(d, 0x2000); // height
    put16(d, 0x0038); // scroll bars and sheet tabs shown
    put16(d, 0);      // active sheet
    put16(d, 0);      // first visible tab
    put16(d, 1);      // selected tabs
    put16(d, 0x0258); // tab bar width ratio
    putRecord(g, WINDOW1, d);
    d.clear();
    put16(d, 0); // dates counted from 1900
    putRecord(g, DATEMODE, d);
    // Five fonts: the format skips index 4, so these are fonts 0-3 and 5.
    for (int i = 0; i < 5; ++i) {
        d.clear();
        put16(d, 240);    // 12 points
        put16(d, 0);      // plain
        put16(d, 0x7FFF); // automatic colour
        put16(d, 400);    // normal weight
        put16(d, 0);
        put8(d, 0);
        put8(d, 0);
        put8(d, 134); // Chinese (GB2312) character set
        put8(d, 0);
        putShortString(d, QStringLiteral("宋体"));
        putRecord(g, FONT, d);
    }
    // XF 0 uses font 0, XFs 1-2 use font 1, XFs 3-4 use font 2 and the rest use font 0. The cell
    // XF appended next is index 15, which is CellXf.
    for (int i = 0; i < 15; ++i)
        putRecord(g, XF, xfData(i == 0 ? 0 : (i < 3 ? 1 : (i < 5 ? 2 : 0)), true));
    putRecord(g, XF, xfData(0, false));
    d.clear();
    put16(d, 0x8000); // built-in style of XF 0
    put8(d, 0);       // Normal
    put8(d, 0xFF);
    putRecord(g, STYLE, d);
    // Each BOUNDSHEET holds its sheet's offset within the Workbook stream and a name such as
    // "Sheet1".
    for (int i = 0; i < sheetOffsets.size(); ++i) {
        d.clear();
        put32(d, sheetOffsets[i]);
        put8(d, 0); // visible
        put8(d, 0); // worksheet
        putShortString(d, QStringLiteral("Sheet%1").arg(i + 1));
        putRecord(g, BOUNDSHEET, d);
    }
    return g;
}

// Builds the EXTSST record from the marks saved every 8th string.
QByteArray XlsWriter::extSst(quint32 sstStart) const
{
    // Strings per bucket: a multiple of 8 that keeps the index in one record.
    const quint32 perBucket = 8 * std::max<quint32>(1, (m_sstCount + 8191) / 8192);
    // With up to 8192 strings a bucket holds 8. For 20000 strings, (20000 + 8191) / 8192 = 3, so a
    // bucket holds 24, giving 834 buckets of 8 bytes each, which fits in one record.
    const quint32 buckets = (m_sstCount + perBucket - 1) / perBucket;
    QByteArray d;
    put16(d, quint16(perBucket));
    for (quint32 b = 0; b < buckets; ++b) {
        // Marks were saved every 8 strings, so bucket b uses mark b * perBucket / 8.
        const auto &mark = m_sstMarks.at(int(b * perBucket / 8));
        put32(d, sstStart + mark.first);
        put16(d, mark.second);
        put16(d, 0);
    }
    QByteArray r;
    putRecord(r, EXTSST, d);
    return r;
}

// Writes the whole compound file to `out`. It must be called once, after the last endRow().
bool XlsWriter::finish(QIODevice &out)
{
    if (m_finished)
        return fail(QStringLiteral("workbook already finished"));
    if (!ensureOpen())
        return false;
    // Set before any step can fail, so a failed finish() cannot be tried again.
    m_finished = true;
    if (!endSheet())
        return false;
    // The last SST record is flushed first. Then the total and unique counts (both m_sstCount) are
    // written at offset 4, just past the SST header.
    if (m_sstFile) {
        if (!flushSstRecord(true))
            return false;
        QByteArray counts;
        put32(counts, m_sstCount);
        put32(counts, m_sstCount);
        if (!m_sstFile->seek(4) || m_sstFile->write(counts) != counts.size() || !m_sstFile->flush())
            return fail(m_sstFile->errorString());
    }
    if (!m_sheetFile->flush())
        return fail(m_sheetFile->errorString());

    // Every sheet file offset is moved by the size of the globals, which come before the sheets in
    // the stream.
    const int sheets = int(m_sheetStarts.size());
    // The first build uses zero offsets only to measure the size of the globals.
    const qint64 prefixSize = globalsPrefix(QList<quint32>(sheets, 0)).size();
    // An EXTSST record is added only when the workbook has shared strings.
    const QByteArray ext = m_sstCount ? extSst(quint32(prefixSize)) : QByteArray();
    QByteArray eof;
    putRecord(eof, EOF_, QByteArray());
    // The globals are the prefix, the SST bytes, the EXTSST and the EOF.
    const qint64 globalsSize = prefixSize + m_sstWritten + ext.size() + eof.size();
    const qint64 streamSize = globalsSize + m_sheetFile->size();
    // A version 3 compound file addresses at most about 2 GB.
    if (streamSize > (qint64(1) << 31) - 1024 * 1024)
        return fail(QStringLiteral("workbook too large"));
    // BOUNDSHEET offsets count from the start of the Workbook stream.
    QList<quint32> offsets;
    for (qint64 start : std::as_const(m_sheetStarts))
        offsets.append(quint32(globalsSize + start));
    const QByteArray prefix = globalsPrefix(offsets);

    // writeStream writes the Workbook stream in order: prefix, SST, EXTSST, EOF, then every sheet.
    const auto writeStream = [&](QIODevice &to) {
        return writeAll(to, prefix) && (!m_sstFile || copyFile(*m_sstFile, to)) &&
               writeAll(to, ext) && writeAll(to, eof) && copyFile(*m_sheetFile, to);
    };
    const auto failed = [&] { return fail(out.errorString()); };

    // This branch handles a Workbook stream shorter than 4096 bytes.
    if (streamSize < MiniStreamCutoff) {
        // A small stream lives in the mini stream: 64-byte sectors kept in
        // the root entry's own stream.
        const quint32 miniSectors = quint32((streamSize + MiniSectorSize - 1) / MiniSectorSize);
        // The mini stream is padded to whole 64-byte mini sectors and then placed in whole
        // 512-byte sectors. For example, 3000 bytes need 47 mini sectors, 3008 bytes and 6
        // sectors, which puts the mini FAT at sector 6, the directory at 7 and the FAT at 8.
        const quint32 containerSize = miniSectors * MiniSectorSize;
        const quint32 containerSectors = (containerSize + SectorSize - 1) / SectorSize;
        // With less than 4096 bytes there are at most 64 mini sectors, so one mini FAT sector
        // holds them all.
        const quint32 miniFat = containerSectors;
        const quint32 directory = miniFat + 1;
        const quint32 fat = directory + 1;
        QList<quint32> entries;
        for (quint32 i = 0; i < containerSectors; ++i)
            entries.append(i + 1 < containerSectors ? i + 1 : EndOfChain);
        entries.append(EndOfChain); // mini FAT
        entries.append(EndOfChain); // directory
        entries.append(FatSector);
        QList<quint32> miniEntries;
        for (quint32 i = 0; i < miniSectors; ++i)
            miniEntries.append(i + 1 < miniSectors ? i + 1 : EndOfChain);
        // The layout is the header, the stream in the root's container sectors, padding, the mini
        // FAT, the directory, then the single FAT sector.
        if (!writeAll(out, compoundHeader(1, directory, miniFat, 1, EndOfChain, 0, {fat})) ||
            !writeStream(out))
            return failed();
        // The padding fills the last container sector. In the 3000-byte example it is 6 * 512 -
        // 3000 = 72 bytes.
        const qint64 padding = qint64(containerSectors) * SectorSize - streamSize;
        if (!writeAll(out, QByteArray(padding, '\0')) || !writeAll(out, sectorOf(miniEntries, 0)) ||
            !writeAll(out, directorySector(0, containerSize, 0, quint64(streamSize))) ||
            !writeAll(out, sectorOf(entries, 0)))
            return failed();
        return true;
    }

    // The stream's sectors first, then the directory, the FAT and, for big
    // files, the DIFAT sectors that list FAT sectors past the header's 109.
    const quint32 streamSectors = quint32((streamSize + SectorSize - 1) / SectorSize);
    // The FAT must also cover its own sectors and the DIFAT sectors, so the counts are recomputed
    // until they stop changing. For example, 1000 stream sectors give 1002 sectors and 8 FAT
    // sectors, then 1009 sectors and still 8, so the loop stops.
    quint32 fatCount = 1, difatCount = 0;
    // Each DIFAT sector lists 127 FAT sectors plus a link to the next one, and is needed only past
    // the header's 109 entries.
    for (;;) {
        const quint32 total = streamSectors + 1 + fatCount + difatCount;
        const quint32 fat = (total + EntriesPerSector - 1) / EntriesPerSector;
        const quint32 difat =
            fat > HeaderDifatEntries
                ? (fat - HeaderDifatEntries + EntriesPerSector - 2) / (EntriesPerSector - 1)
                : 0;
        if (fat == fatCount && difat == difatCount)
            break;
        fatCount = fat;
        difatCount = difat;
    }
    // The directory comes right after the stream, followed by the FAT sectors and then any DIFAT
    // sectors.
    const quint32 directory = streamSectors;
    const quint32 firstFat = directory + 1;
    const quint32 firstDifat = firstFat + fatCount;

    // The FAT chains the stream's sectors, ends the directory's one-sector chain, and marks its
    // own sectors and the DIFAT sectors.
    QList<quint32> entries;
    entries.reserve(int(fatCount * EntriesPerSector));
    for (quint32 i = 0; i < streamSectors; ++i)
        entries.append(i + 1 < streamSectors ? i + 1 : EndOfChain);
    entries.append(EndOfChain);
    QList<quint32> fatSectors;
    for (quint32 i = 0; i < fatCount; ++i) {
        entries.append(FatSector);
        fatSectors.append(firstFat + i);
    }
    for (quint32 i = 0; i < difatCount; ++i)
        entries.append(DifatSector);

    // A large stream needs no mini FAT. The header lists the first FAT sectors and points to the
    // first DIFAT sector when there is one.
    if (!writeAll(out,
                  compoundHeader(fatCount, directory, EndOfChain, 0,
                                 difatCount ? firstDifat : EndOfChain, difatCount, fatSectors)) ||
        !writeStream(out))
        return failed();
    const qint64 padding = qint64(streamSectors) * SectorSize - streamSize;
    // The root gets no mini stream (EndOfChain, size 0). The Workbook stream starts at sector 0.
    if (!writeAll(out, QByteArray(padding, '\0')) ||
        !writeAll(out, directorySector(EndOfChain, 0, 0, quint64(streamSize))))
        return failed();
    // Each FAT sector holds the next 128 entries, and the last one is padded with FreeSector.
    for (quint32 i = 0; i < fatCount; ++i)
        if (!writeAll(out, sectorOf(entries, int(i * EntriesPerSector))))
            return failed();
    for (quint32 i = 0; i < difatCount; ++i) {
        QList<quint32> list;
        // DIFAT sector i continues the list of FAT sectors where the header's 109 entries and the
        // earlier DIFAT sectors stopped.
        const int from = HeaderDifatEntries + int(i) * (EntriesPerSector - 1);
        for (int k = 0; k < EntriesPerSector - 1; ++k)
            list.append(from + k < fatSectors.size() ? fatSectors[from + k] : FreeSector);
        // The last entry links to the next DIFAT sector, or ends the chain.
        list.append(i + 1 < difatCount ? firstDifat + i + 1 : EndOfChain);
        if (!writeAll(out, sectorOf(list, 0)))
            return failed();
    }
    return true;
}
