// Reading registry values as text, starting the system information tool
// from what the registry names or from the desktop's own tools, and the
// Windows registry code checked against the Windows headers.
#include "Registry.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "frmAbout.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <map>

namespace {
const char *const unavailable = "System Information Is Unavailable At This Time";
// The first place looked up: its "PATH" value names the program file itself.
const std::string msinfoKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
// The second place: its "MSINFO" value names only a folder, in which MSINFO32.EXE must then be
// found.
const std::string locationKey = "SOFTWARE\\Microsoft\\Shared Tools Location";

// Builds a value from raw bytes, with no check that they suit the type, so the tests can store any
// type and length.
RegistryValue value(std::uint32_t type, const QByteArray &bytes)
{
    return RegistryValue{type, std::vector<unsigned char>(bytes.begin(), bytes.end())};
}

// Registry strings may be stored with or without a closing zero byte; `withTerminator` selects
// which, so that both forms can be tested.
RegistryValue text(const QString &s, bool withTerminator = true)
{
    QByteArray bytes = s.toLocal8Bit();
    if (withTerminator)
        bytes.append('\0');
    return value(registryString, bytes);
}

// A registry held in memory. It keeps count of the keys left open and of the
// room each read was given, and a value larger than that room is not read.
class FakeRegistry final : public Registry
{
public:
    using Values = std::map<std::string, RegistryValue>;
    // The root is part of the map's key, so the same path under another root is a different key.
    std::map<std::pair<RegistryRoot, std::string>, Values> keys;
    // Goes up only when an open succeeds and down at each close, so 0 after a test means that
    // every opened key was closed once.
    int openKeys = 0;
    // One entry for each read, in order, so a test can check both how many reads there were and
    // how much room each was given.
    std::vector<std::size_t> capacities;

    // Creates the key if it is not there yet, under LocalMachine in every case.
    void set(const std::string &key, const std::string &name, const RegistryValue &v)
    {
        keys[{RegistryRoot::LocalMachine, key}][name] = v;
    }

    // The handle is the address of the key's value map inside `keys`. std::map does not move its
    // elements, so the handle stays valid while other keys are added. A missing key gives null and
    // is not counted as open.
    Key openKey(RegistryRoot root, const std::string &path) override
    {
        auto found = keys.find({root, path});
        if (found == keys.end())
            return nullptr;
        ++openKeys;
        return &found->second;
    }
    std::optional<RegistryValue> queryValue(Key key, const std::string &name, std::size_t capacity) override
    {
        // Noted before the lookup, so reads of missing or oversized values are counted too.
        capacities.push_back(capacity);
        const Values &values = *static_cast<Values *>(key);
        auto found = values.find(name);
        // A value exactly as large as the room is still read; one byte more and it is refused,
        // with the same result as a missing value.
        if (found == values.end() || found->second.bytes.size() > capacity)
            return std::nullopt;
        return found->second;
    }
    void closeKey(Key) override { --openKeys; }
};

// PATH set to one fresh folder for the life of the fixture.
class PrivatePath
{
public:
    // The old PATH is saved in the initialiser list, before the body replaces it. With only an
    // empty folder on PATH, no program installed on the test machine can be found by a search
    // there.
    PrivatePath() : previous_(qgetenv("PATH")) { qputenv("PATH", dir_.path().toLocal8Bit()); }
    // Puts PATH back before the members are destroyed, so it no longer names the folder when that
    // is removed. Later tests need the real PATH, for example to look for a compiler.
    ~PrivatePath() { qputenv("PATH", previous_); }
    QString dir() const { return dir_.path(); }
    // Adds a small script under the given name and returns its full path. With `executable` false
    // the file exists but lacks the execute permission, so a search for programs should pass over
    // it.
    QString addProgram(const QString &name, bool executable = true)
    {
        const QString path = QDir(dir_.path()).filePath(name);
        writeFileBytes(path, "#!/bin/sh\n");
        QFile::setPermissions(path, executable ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                               : QFileDevice::ReadOwner);
        return path;
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};
} // namespace

// Lets RegistryValue be used as a column type in the test data below.
Q_DECLARE_METATYPE(RegistryValue)

class RegistryTest : public QObject
{
    Q_OBJECT
private slots:
    void getKeyValue_data();
    void getKeyValue();
    void startFromRegistry_data();
    void startFromRegistry();
    void desktopTools_data();
    void desktopTools();
    void systemRegistryHasNoKeysHere();
    void windowsSourceCompiles();
};

// `before` is the caller's text going in, `after` what it must hold afterwards, and `read` the
// returned result. Failed reads empty the text; types that are read but not converted leave it
// alone.
void RegistryTest::getKeyValue_data()
{
    QTest::addColumn<bool>("keyThere");
    QTest::addColumn<bool>("valueThere");
    QTest::addColumn<RegistryValue>("stored");
    QTest::addColumn<QString>("before");
    QTest::addColumn<bool>("read");
    QTest::addColumn<QString>("after");
    const QString path = QStringLiteral("C:\\Program Files\\Tools\\msinfo32.exe");
    QTest::newRow("string with its zero byte") << true << true << text(path, true) << "" << true << path;
    QTest::newRow("string without it") << true << true << text(path, false) << "" << true << path;
    QTest::newRow("empty string") << true << true << text("", true) << "old" << true << "";
    // The number's four bytes are stored lowest first: 5 + 1 * 256 = 261.
    QTest::newRow("number 261") << true << true << value(registryNumber, QByteArray("\x05\x01\x00\x00", 4))
                                << "" << true << "261";
    // Only the highest byte is set: 1 * 2^24 = 16777216.
    QTest::newRow("number, high byte set") << true << true << value(registryNumber, QByteArray("\x00\x00\x00\x01", 4))
                                           << "" << true << "16777216";
    // The number is unsigned, so all bits set gives 4294967295 and not -1.
    QTest::newRow("number, all bits") << true << true << value(registryNumber, QByteArray("\xff\xff\xff\xff", 4))
                                      << "" << true << "4294967295";
    // The 9 bytes are the 8 characters and a closing zero. The read counts as successful although
    // the text stays as it was.
    QTest::newRow("expandable string keeps text") << true << true << value(2, QByteArray("%WINDIR%\0", 9))
                                                  << "kept" << true << "kept";
    QTest::newRow("binary keeps text") << true << true << value(3, QByteArray("\x01\x02", 2))
                                       << "kept" << true << "kept";
    QTest::newRow("missing key") << false << false << RegistryValue() << "old" << false << "";
    QTest::newRow("missing value") << true << false << RegistryValue() << "old" << false << "";
    // 2000 characters and the zero byte make 2001 bytes, more than the 1024 a read is given.
    QTest::newRow("value larger than the buffer") << true << true << text(QString(2000, QLatin1Char('x')))
                                                  << "old" << false << "";
}

void RegistryTest::getKeyValue()
{
    QFETCH(bool, keyThere);
    QFETCH(bool, valueThere);
    QFETCH(RegistryValue, stored);
    QFETCH(QString, before);
    QFETCH(bool, read);
    QFETCH(QString, after);
    FakeRegistry registry;
    // An empty set of values makes the key exist without the value, which is the "missing value"
    // row.
    if (keyThere)
        registry.keys[{RegistryRoot::LocalMachine, "SOFTWARE\\Tulivo"}] = {};
    if (valueThere)
        registry.set("SOFTWARE\\Tulivo", "Value", stored);
    frmAbout box(registry);
    QString result = before;
    QCOMPARE(box.GetKeyValue(RegistryRoot::LocalMachine, "SOFTWARE\\Tulivo", "Value", result), read);
    QCOMPARE(result, after);
    QCOMPARE(registry.openKeys, 0); // whatever happened, no key stays open
    // Exactly one read, with room for 1024 bytes. Without the key there is nothing to read from,
    // so that row is left out.
    if (keyThere)
        QCOMPARE(registry.capacities, std::vector<std::size_t>{1024});
    // Another root is another key.
    QVERIFY(!box.GetKeyValue(RegistryRoot::CurrentUser, "SOFTWARE\\Tulivo", "Value", result));
}

// The first key is preferred to the second. Once the first key names a tool the second is not
// tried, even if the start fails. The message appears when nothing is found to start or when the
// start fails.
void RegistryTest::startFromRegistry_data()
{
    QTest::addColumn<QString>("toolPath");     // "PATH" of the first key; empty: no key
    QTest::addColumn<QString>("toolFolder");   // "MSINFO" of the second; "<dir>" the temp folder
    QTest::addColumn<bool>("fileInFolder");    // MSINFO32.EXE is in the folder
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QString>("started");      // "<file>" the file in the folder; empty: none
    QTest::addColumn<bool>("message");
    const QString tool = QStringLiteral("C:\\WINDOWS\\msinfo32.exe");
    QTest::newRow("first key") << tool << "" << false << true << tool << false;
    QTest::newRow("first key wins over second") << tool << "<dir>" << true << true << tool << false;
    // The file in the second key's folder is there, yet only the first key's tool may be started
    // before the message.
    QTest::newRow("first key, start fails") << tool << "<dir>" << true << false << tool << true;
    QTest::newRow("second key, file there") << "" << "<dir>" << true << true << "<file>" << false;
    // The folder's own trailing separator must not be doubled in the path that is started.
    QTest::newRow("second key, folder ends in separator") << "" << "<dir>/" << true << true << "<file>" << false;
    QTest::newRow("second key, no file") << "" << "<dir>" << false << true << "" << true;
    QTest::newRow("second key, start fails") << "" << "<dir>" << true << false << "<file>" << true;
    QTest::newRow("second key, folder missing") << "" << "/nonexistent/msinfo" << false << true << "" << true;
    QTest::newRow("neither key") << "" << "" << false << true << "" << true;
}

void RegistryTest::startFromRegistry()
{
    QFETCH(QString, toolPath);
    QFETCH(QString, toolFolder);
    QFETCH(bool, fileInFolder);
    QFETCH(bool, startWorks);
    QFETCH(QString, started);
    QFETCH(bool, message);
    // Hides any desktop tools on the test machine, which could otherwise be started in the rows
    // where the registry names nothing usable.
    PrivatePath noDesktopTools;
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath("MSINFO32.EXE");
    if (fileInFolder)
        writeFileBytes(file, "MZ");
    // The temporary folder's name is known only at run time, so the rows hold placeholders that
    // are filled in here.
    toolFolder.replace("<dir>", folder.path());
    started.replace("<file>", file);

    FakeRegistry registry;
    if (!toolPath.isEmpty())
        registry.set(msinfoKey, "PATH", text(toolPath));
    // Stored without a closing zero byte, while the first key's value has one, so both forms pass
    // through the whole path to the start.
    if (!toolFolder.isEmpty())
        registry.set(locationKey, "MSINFO", text(toolFolder, false));
    ScriptedInteraction scripted;
    scripted.startProgramResult = startWorks;
    frmAbout box(registry);
    box.show();
    box.StartSysInfo();

    // At most one start is expected, with no arguments. A start that fails is listed as well, so
    // "start fails" rows expect both the start and the message.
    QList<QPair<QString, QStringList>> expectedStarts;
    if (!started.isEmpty())
        expectedStarts.append({started, {}});
    QCOMPARE(scripted.startedPrograms, expectedStarts);
    QCOMPARE(scripted.messages().size(), message ? 1 : 0);
    if (message) {
        const ShownDialog shown = scripted.messages().at(0);
        QCOMPARE(shown.text, QString(unavailable));
        QCOMPARE(shown.title, QString("Tulivo"));
        QCOMPARE(shown.icon, MsgIcon::None);
        QCOMPARE(shown.buttons, MsgButtons::OK);
    }
    QVERIFY(box.isVisible()); // the box stays open either way
    QCOMPARE(registry.openKeys, 0);
}

// The four tools have a fixed order of preference, with kinfocenter ahead of hardinfo and hardinfo
// ahead of the other two.
void RegistryTest::desktopTools_data()
{
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QStringList>("notExecutable");
    QTest::addColumn<bool>("startWorks");
    QTest::addColumn<QString>("started"); // empty: the message
    QTest::newRow("none") << QStringList() << QStringList() << true << "";
    QTest::newRow("kinfocenter") << QStringList{"kinfocenter"} << QStringList() << true << "kinfocenter";
    QTest::newRow("hardinfo") << QStringList{"hardinfo"} << QStringList() << true << "hardinfo";
    QTest::newRow("gnome-system-monitor") << QStringList{"gnome-system-monitor"} << QStringList() << true
                                          << "gnome-system-monitor";
    QTest::newRow("xfce4-taskmanager") << QStringList{"xfce4-taskmanager"} << QStringList() << true
                                       << "xfce4-taskmanager";
    // The programs are installed in a different order from that of preference, so neither the
    // order of creation nor the alphabet explains the result.
    QTest::newRow("first of the table") << QStringList{"xfce4-taskmanager", "gnome-system-monitor", "hardinfo"}
                                        << QStringList() << true << "hardinfo";
    QTest::newRow("all four") << QStringList{"xfce4-taskmanager", "gnome-system-monitor", "hardinfo", "kinfocenter"}
                              << QStringList() << true << "kinfocenter";
    // kinfocenter comes first in preference but cannot be executed, so the search must go on to
    // the next tool.
    QTest::newRow("not executable is not there") << QStringList{"gnome-system-monitor"} << QStringList{"kinfocenter"}
                                                 << true << "gnome-system-monitor";
    QTest::newRow("start fails") << QStringList{"hardinfo"} << QStringList() << false << "hardinfo";
}

void RegistryTest::desktopTools()
{
#ifdef _WIN32
    QSKIP("the registry names the tool on Windows");
#endif
    QFETCH(QStringList, installed);
    QFETCH(QStringList, notExecutable);
    QFETCH(bool, startWorks);
    QFETCH(QString, started);
    PrivatePath path;
    for (const QString &name : installed)
        path.addProgram(name);
    for (const QString &name : notExecutable)
        path.addProgram(name, false);
    // With no keys at all, StartSysInfo finds nothing in the registry and has to turn to the tools
    // on PATH.
    FakeRegistry emptyRegistry;
    ScriptedInteraction scripted;
    scripted.startProgramResult = startWorks;
    frmAbout box(emptyRegistry);
    box.StartSysInfo();

    if (started.isEmpty()) {
        QCOMPARE(scripted.startedPrograms.size(), 0);
    } else {
        QCOMPARE(scripted.startedPrograms.size(), 1);
        // The start must use the full path inside the private folder, which also shows that the
        // tool found is the one placed there.
        QCOMPARE(scripted.startedPrograms.at(0).first, QDir(path.dir()).filePath(started));
    }
    // One message covers both cases: no tool found, and a tool that would not start.
    const bool message = started.isEmpty() || !startWorks;
    QCOMPARE(scripted.messages().size(), message ? 1 : 0);
    if (message)
        QCOMPARE(scripted.messages().at(0).text, QString(unavailable));
}

void RegistryTest::systemRegistryHasNoKeysHere()
{
#ifdef _WIN32
    QSKIP("Windows has a registry");
#endif
    PrivatePath noDesktopTools;
    ScriptedInteraction scripted;
    // The default constructor is used here instead of passing in a FakeRegistry, to test the
    // registry the program itself runs with.
    frmAbout box; // the system's registry
    QString result = QStringLiteral("old");
    QVERIFY(!box.GetKeyValue(RegistryRoot::LocalMachine, QString::fromStdString(msinfoKey), "PATH", result));
    // A key that cannot be opened empties the caller's text, the same as with the registry held in
    // memory.
    QCOMPARE(result, QString());
    // Neither the registry nor the private PATH offers a tool, so this must end in the message
    // without a start.
    box.StartSysInfo();
    QCOMPARE(scripted.startedPrograms.size(), 0);
    QCOMPARE(scripted.messages().size(), 1);
    QCOMPARE(scripted.messages().at(0).text, QString(unavailable));
}

void RegistryTest::windowsSourceCompiles()
{
    QString compiler;
    // Tried in this order, and the first compiler found is used. With none installed the test is
    // skipped, not failed.
    for (const char *name : {"x86_64-w64-mingw32-g++-posix", "x86_64-w64-mingw32-g++", "i686-w64-mingw32-g++"}) {
        compiler = QStandardPaths::findExecutable(QLatin1String(name));
        if (!compiler.isEmpty())
            break;
    }
    if (compiler.isEmpty())
        QSKIP("no mingw-w64 cross compiler installed (tools/install-deps.sh installs one)");
    // Both registry sources in one unit: each must build for Windows, and
    // only one of them may give the system's registry there.
    QTemporaryDir dir;
    const QString platform = sourceDir() + QStringLiteral("/src/platform");
    const QString unit = dir.filePath("registry_unit.cpp");
    // Because both sources are included in one unit, a function defined by both under Windows
    // becomes a redefinition error at compile time, with no linking needed.
    writeFileBytes(unit, "#include \"Registry.cpp\"\n#include \"RegistryWindows.cpp\"\n");
    QProcess process;
    // Merges the compiler's error output into its standard output, so that readAll() below can put
    // the diagnostics into the failure message.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // -fsyntax-only checks the code without writing an object file, and -Werror makes a mere
    // warning fail the test.
    process.start(compiler, {"-std=c++17", "-Wall", "-Wextra", "-Werror", "-fsyntax-only", "-I" + platform, unit});
    // Waits up to 300000 ms, five minutes, instead of QProcess's default of 30 seconds.
    QVERIFY2(process.waitForFinished(300000), "the cross compiler did not finish");
    // A compiler that crashed may leave a meaningless exit code, so a normal exit is required as
    // well as code 0.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             process.readAll().constData());
}

QTEST_MAIN(RegistryTest)
#include "test_registry.moc"
