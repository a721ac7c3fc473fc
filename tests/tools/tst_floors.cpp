// The floors of the source folders: the order written once in
// docs/design-notes.md ("Floors"), and every #include "folder/..." under src/
// held against it. A file may include its own floor and those below; an
// include that runs up a floor, or to a folder on no floor, is named with its
// file and line.

#include "support/TestRunner.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

// The floor of each folder, 0 for the lowest.
using Floors = QHash<QString, int>;

// The order in the "Floors" section of the design notes: its line
// "Floors: `a` < `b`, `c` < ..." (one floor between each "<", the folders of
// a floor separated by commas). Empty when the section or its line is
// missing or a name is not a plain folder name.
Floors ParseFloors(const QString &notes)
{
    bool inSection = false;
    const QStringList lines = notes.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QStringLiteral("## "))) {
            inSection = line.trimmed() == QStringLiteral("## Floors");
            continue;
        }
        if (!inSection || !line.startsWith(QStringLiteral("Floors:")))
            continue;
        static const QRegularExpression name(QStringLiteral("^`([a-z]+)`$"));
        Floors floors;
        const QStringList levels = line.mid(7).split(QLatin1Char('<'));
        for (int level = 0; level < levels.size(); ++level) {
            for (const QString &folder : levels[level].split(QLatin1Char(','))) {
                const QRegularExpressionMatch m = name.match(folder.trimmed());
                if (!m.hasMatch() || floors.contains(m.captured(1)))
                    return {};
                floors.insert(m.captured(1), level);
            }
        }
        return floors;
    }
    return {};
}

// One include that breaks the floors, or a file on no floor (line 0).
struct Breach {
    QString file; // relative to the source folder
    int line = 0;
    QString text;

    QString where() const
    {
        return line > 0 ? file + QLatin1Char(':') + QString::number(line) : file;
    }
};

struct Scan {
    int files = 0;
    int includes = 0; // of the form "folder/..."
    QList<Breach> breaches;
};

// Reads every C++ file under `src` and checks its includes of the form
// "folder/..." against `floors`.
Scan ScanTree(const QString &src, const Floors &floors)
{
    static const QRegularExpression include(
        QStringLiteral("^\\s*#\\s*include\\s*\"([^\"/]+)/[^\"]*\""));
    Scan scan;
    const QDir root(src);
    QDirIterator it(src, {QStringLiteral("*.h"), QStringLiteral("*.hpp"), QStringLiteral("*.cpp")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString name = root.relativeFilePath(path);
        ++scan.files;
        const QString folder =
            name.contains(QLatin1Char('/')) ? name.section(QLatin1Char('/'), 0, 0) : QString();
        if (!floors.contains(folder)) {
            scan.breaches.append({name, 0, QStringLiteral("its folder is on no floor")});
            continue;
        }
        const int own = floors.value(folder);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            scan.breaches.append({name, 0, QStringLiteral("cannot be read")});
            continue;
        }
        const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        for (int i = 0; i < lines.size(); ++i) {
            const QRegularExpressionMatch m = include.match(lines[i]);
            if (!m.hasMatch())
                continue;
            ++scan.includes;
            const QString target = m.captured(1);
            if (!floors.contains(target))
                scan.breaches.append(
                    {name, i + 1,
                     lines[i].trimmed() + QStringLiteral(": %1/ is on no floor").arg(target)});
            else if (floors.value(target) > own)
                scan.breaches.append(
                    {name, i + 1,
                     lines[i].trimmed() +
                         QStringLiteral(": %1/ is above %2/").arg(target, folder)});
        }
    }
    return scan;
}

QString Report(const QList<Breach> &breaches)
{
    QStringList lines;
    for (const Breach &b : breaches)
        lines << b.where() + QStringLiteral(": ") + b.text;
    return lines.join(QLatin1Char('\n'));
}

QStringList Places(const QList<Breach> &breaches)
{
    QStringList places;
    for (const Breach &b : breaches)
        places << b.where();
    places.sort();
    return places;
}

const QString Notes = QStringLiteral("# Notes\n\n## Floors\n\n"
                                     "Floors: `low` < `mid`, `side` < `top`\n\n"
                                     "A file includes only its own floor and those below.\n");

} // namespace

class TestFloors : public QObject
{
    Q_OBJECT
private slots:
    void floorsOfTheNotes_data();
    void floorsOfTheNotes();
    void includesAgainstTheFloors_data();
    void includesAgainstTheFloors();
    void theSourceKeepsItsFloors();
};

void TestFloors::floorsOfTheNotes_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("folders"); // "folder=floor", sorted
    QTest::newRow("the order") << Notes << QStringList{"low=0", "mid=1", "side=1", "top=2"};
    QTest::newRow("no line in the section")
        << QStringLiteral("## Floors\n\n`low` < `top`\n") << QStringList{};
    QTest::newRow("the line in another section")
        << QStringLiteral("## Floors\n\ntext\n\n## Other\n\nFloors: `low` < `top`\n")
        << QStringList{};
    QTest::newRow("a folder twice")
        << QStringLiteral("## Floors\nFloors: `low` < `top`, `low`\n") << QStringList{};
    QTest::newRow("a name without backticks")
        << QStringLiteral("## Floors\nFloors: `low` < top\n") << QStringList{};
}

void TestFloors::floorsOfTheNotes()
{
    QFETCH(QString, notes);
    QFETCH(QStringList, folders);
    const Floors floors = ParseFloors(notes);
    QStringList found;
    for (auto it = floors.cbegin(); it != floors.cend(); ++it)
        found << it.key() + QLatin1Char('=') + QString::number(it.value());
    found.sort();
    QCOMPARE(found, folders);
}

void TestFloors::includesAgainstTheFloors_data()
{
    // A tiny tree on the floors of `Notes`: each row adds files to it.
    QTest::addColumn<QStringList>("files"); // path, text, path, text, ...
    QTest::addColumn<QStringList>("breaches");
    const QString clean = QStringLiteral("#include \"low/A.h\"\n"
                                         "#include \"mid/B.h\"\n"
                                         "#include \"side/C.h\"\n"
                                         "#include \"B.h\"\n"
                                         "#include <QString>\n");
    QTest::newRow("down and across a floor")
        << QStringList{"mid/B.cpp", clean,
                       "low/A.h",   "#include <QString>\n",
                       "top/D.cpp", "#include \"side/C.h\"\n#include \"top/D.h\"\n"}
        << QStringList{};
    QTest::newRow("up a floor") << QStringList{"mid/B.cpp", clean, "low/A.cpp",
                                               "#pragma once\n\n#include \"mid/B.h\"\n"}
                                << QStringList{"low/A.cpp:3"};
    QTest::newRow("up two floors, in a subfolder, spaced")
        << QStringList{"low/qt/A.h", "// x\n#  include  \"top/D.h\"\n#include \"low/E.h\"\n"}
        << QStringList{"low/qt/A.h:2"};
    QTest::newRow("each one named")
        << QStringList{"mid/B.cpp", "#include \"top/D.h\"\n" + clean + "#include \"top/E.h\"\n",
                       "side/C.h", "#include \"top/D.h\"\n"}
        << QStringList{"mid/B.cpp:1", "mid/B.cpp:7", "side/C.h:1"};
    QTest::newRow("to a folder on no floor")
        << QStringList{"top/D.cpp", "#include \"low/A.h\"\n#include \"lost/F.h\"\n"}
        << QStringList{"top/D.cpp:2"};
    QTest::newRow("a folder on no floor")
        << QStringList{"lost/F.cpp", "#include \"low/A.h\"\n", "G.cpp", "\n"}
        << QStringList{"G.cpp", "lost/F.cpp"};
}

void TestFloors::includesAgainstTheFloors()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, breaches);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (int i = 0; i + 1 < files.size(); i += 2) {
        const QString path = dir.filePath(files[i]);
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(files[i + 1].toUtf8());
    }
    const Scan scan = ScanTree(dir.path(), ParseFloors(Notes));
    QCOMPARE(scan.files, int(files.size() / 2));
    QCOMPARE(Places(scan.breaches), breaches);
}

void TestFloors::theSourceKeepsItsFloors()
{
    // Set by CMake for this test.
    const QString source = qEnvironmentVariable("MEMBERPOS_SOURCE_DIR");
    QVERIFY2(!source.isEmpty(), "MEMBERPOS_SOURCE_DIR is not set");
    QFile notes(source + QStringLiteral("/docs/design-notes.md"));
    QVERIFY2(notes.open(QIODevice::ReadOnly), qPrintable(notes.fileName()));
    const Floors floors = ParseFloors(QString::fromUtf8(notes.readAll()));
    QVERIFY2(floors.size() >= 10, "no line \"Floors: ...\" in the section \"Floors\"");
    // The lowest and the highest floors stand where the program needs them.
    QCOMPARE(floors.value(QStringLiteral("platform"), -1), 0);
    QVERIFY(floors.value(QStringLiteral("printing")) < floors.value(QStringLiteral("settings")));
    QCOMPARE(floors.value(QStringLiteral("tools")), floors.value(QStringLiteral("app")));
    const Scan scan = ScanTree(source + QStringLiteral("/src"), floors);
    QVERIFY(scan.files > 100);
    QVERIFY(scan.includes > 300);
    QVERIFY2(scan.breaches.isEmpty(), qPrintable(Report(scan.breaches)));
}

MEMBERPOS_TEST_GUILESS_MAIN(TestFloors)
#include "tst_floors.moc"
