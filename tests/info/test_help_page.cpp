// The help page: the page itself, where it is written, the places that open
// it, and its box on the toolbar.
#include "HelpPage.h"
#include "HelpPageBox.h"
#include "ScriptedInteraction.h"
#include "TestSupport.h"
#include "Twips.h"
#include "UsageCounter.h"
#include "frmMain.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolBar>
#include <QtTest>

namespace {

// Reads the page from the Qt resource built into the test program. These bytes are the expected
// content of the written file. A resource that cannot be opened gives an empty array, which
// pageIsValidHtml rejects before it checks anything else.
QByteArray carriedPage()
{
    QFile page(":/Help.htm");
    return page.open(QIODevice::ReadOnly) ? page.readAll() : QByteArray();
}

// One start or end tag of an HTML page.
struct Tag
{
    QString name; // lower case
    bool closing = false;
    // Keyed by the attribute name in lower case, while values keep their case. A lookup with
    // value() gives an empty string for an attribute the tag lacks.
    QHash<QString, QString> attributes;
    qsizetype position = 0;
};

// Lists the tags in page order by pattern matching, not by parsing. A letter must follow "<" or
// "</", so the DOCTYPE line yields no tag. For example, <P Align="center"> becomes name "p",
// closing false, and attribute "align" with the value "center".
QList<Tag> tagsOf(const QString &page)
{
    // Group 1 is the slash, group 2 the name and group 3 the attribute text. The tag ends at the
    // first ">", so an attribute value must not contain one.
    static const QRegularExpression tag(QStringLiteral("<(/?)([A-Za-z][A-Za-z0-9]*)((?:\\s+[^>]*)?)>"));
    // Takes in values in double quotes only; an attribute written any other way looks absent to
    // the tests.
    static const QRegularExpression attribute(QStringLiteral("([A-Za-z-]+)\\s*=\\s*\"([^\"]*)\""));
    QList<Tag> tags;
    for (const QRegularExpressionMatch &m : tag.globalMatch(page)) {
        Tag t;
        t.closing = !m.captured(1).isEmpty();
        t.name = m.captured(2).toLower();
        t.position = m.capturedStart();
        for (const QRegularExpressionMatch &a : attribute.globalMatch(m.captured(3)))
            t.attributes.insert(a.captured(1).toLower(), a.captured(2));
        tags << t;
    }
    return tags;
}

// The structure rules of HTML 4.01 the page relies on: every element it
// opens is closed in order, empty elements have no end tag, a paragraph and
// a link hold inline content only, links do not nest, head and body sit in
// html. Returns the first breach, or an empty string.
QString structuralFault(const QList<Tag> &tags)
{
    static const QStringList empty = {"meta", "br", "hr", "img", "link"};
    static const QStringList inlineElements = {"a", "b", "i", "u", "font", "span", "br", "img"};
    // Tested before the other rules, so an element the page starts to use must be added here too.
    // "img", for one, counts as inline and empty above, yet is still reported as unexpected.
    static const QStringList known = {"html", "head", "title", "meta", "style", "body", "p", "div",
                                      "a", "b", "font", "br"};
    // The stack of elements opened and not yet closed, outermost first. With "<p><b>x</p>" it ends
    // in p, b when </p> arrives; the last entry is b, so the result is "</p> closes b".
    QStringList open;
    for (const Tag &t : tags) {
        if (!known.contains(t.name))
            return "unexpected element " + t.name;
        if (t.closing) {
            if (empty.contains(t.name))
                return "end tag of the empty element " + t.name;
            if (open.isEmpty() || open.last() != t.name)
                return "</" + t.name + "> closes " + (open.isEmpty() ? QString("nothing") : open.last());
            open.removeLast();
            continue;
        }
        const QString parent = open.isEmpty() ? QString() : open.last();
        if ((parent == "p" || parent == "a" || parent == "b" || parent == "font") && !inlineElements.contains(t.name))
            return t.name + " inside the inline element " + parent;
        // Searches the whole stack and not just the parent, so a link inside bold text inside a
        // link is caught as well.
        if (t.name == "a" && open.contains("a"))
            return "a link inside a link";
        if (t.name == "html" && !open.isEmpty())
            return "html inside another element";
        // The stack must be html and nothing else, so a body that starts while head is still open
        // fails here too.
        if ((t.name == "head" || t.name == "body") && open != QStringList{"html"})
            return t.name + " outside html";
        if ((t.name == "title" || t.name == "meta" || t.name == "style") && parent != "head")
            return t.name + " outside head";
        // An empty element has no end tag to take it off the stack again; pushing it would make
        // the next end tag look misplaced.
        if (!empty.contains(t.name))
            open << t.name;
    }
    return open.isEmpty() ? QString() : "unclosed " + open.join(", ");
}

// The text between a tag and the end tag that closes it.
QString textInside(const QString &page, const QList<Tag> &tags, int index)
{
    // Counts tags of the same name only, so that nested ones pair up: in <div><div>x</div></div>
    // the depth goes 1, 2, 1, 0 and the last end tag is the match. An element left unclosed does
    // not get back to 0 and yields a null string.
    int depth = 0;
    for (int i = index; i < tags.size(); ++i) {
        if (tags.at(i).name != tags.at(index).name)
            continue;
        depth += tags.at(i).closing ? -1 : 1;
        if (depth == 0) {
            const qsizetype from = page.indexOf('>', tags.at(index).position) + 1;
            QString inner = page.mid(from, tags.at(i).position - from);
            // Inner tags are dropped, then simplified() trims the ends and folds line breaks and
            // runs of blanks into one space, so the expected texts do not depend on how the page
            // source is wrapped.
            return inner.remove(QRegularExpression("<[^>]*>")).simplified();
        }
    }
    return QString();
}

// Reduces the dialogs to their titles in order, so that one comparison checks how many were shown,
// which ones, and in what sequence.
QStringList titles(const QList<ShownDialog> &messages)
{
    QStringList result;
    for (const ShownDialog &m : messages)
        result << m.title;
    return result;
}

// Each string is both an anchor name and the visible text of a contents entry, so it must match
// the page character for character. The order matters too: pageContent picks a section by its
// index.
const QStringList sectionNames = {"1. Introduction.", "2. Opening.", "3. Saving.", "4. On screen keyboard.",
                                  "5. Keyboard Shortcuts.", "6. Font.", "7. Errors.", "8. Updates.",
                                  "9. Behind Scenes"};

} // namespace

// Qt Test runs the private slots as tests, with init() before each one and before each data row. A
// slot whose name ends in _data fills the table for the test it is named after.
class HelpPageTest : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void pageIsValidHtml();
    void pageContent();
    void sameFileFromEveryPlace();
    void folderIsTheUsersAlone();
    void rewrittenAtEachOpening();
    void plantedLinkIsNotFollowed();
    void failureFromMenuOrToolbar_data();
    void failureFromMenuOrToolbar();
    void boxOnTheToolbar();

private:
    // Asked afresh at each call and not stored, because init() moves the cache folder between
    // tests.
    QString pageFolder() const { return QStandardPaths::writableLocation(QStandardPaths::CacheLocation); }
    // Owns the current test's cache folder; when init() replaces it, the previous folder is
    // deleted with its contents.
    std::unique_ptr<QTemporaryDir> cache_;
};

void HelpPageTest::init()
{
    // Each case starts with an empty cache folder of its own.
    cache_ = std::make_unique<QTemporaryDir>();
    // On Linux, QStandardPaths looks this variable up whenever it is asked for the cache location,
    // so the page lands in the temporary folder and not in the real cache of whoever runs the
    // tests.
    qputenv("XDG_CACHE_HOME", cache_->path().toLocal8Bit());
}

void HelpPageTest::pageIsValidHtml()
{
    const QByteArray bytes = carriedPage();
    QVERIFY(!bytes.isEmpty());
    // Where char is signed, a byte such as 0xE9 is negative and would pass the comparison below
    // without the cast to uchar.
    for (char c : bytes)
        QVERIFY2(uchar(c) < 128, "plain ASCII reads the same in any code page");
    const QString page = QString::fromLatin1(bytes);
    QVERIFY(page.startsWith("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\" "
                            "\"http://www.w3.org/TR/html4/loose.dtd\">"));
    const QList<Tag> tags = tagsOf(page);
    QCOMPARE(structuralFault(tags), QString());

    // The fault finder itself: each of these breaks a rule it checks.
    for (const char *broken : {"<html><body><p><b>x</p></b></body></html>", "<html><body><p><div></div></p></body></html>",
                               "<html><body><a href=\"#x\"><a name=\"y\"></a></a></body></html>",
                               "<html><head><meta></meta></head></html>", "<html><body><p></body></html>",
                               "<html><body><title>t</title></body></html>"})
        QVERIFY2(!structuralFault(tagsOf(broken)).isEmpty(), broken);

    // Every anchor name is used once; every link within the page reaches one.
    QStringList anchors;
    for (const Tag &t : tags)
        if (t.name == "a" && !t.closing && t.attributes.contains("name"))
            anchors << t.attributes.value("name");
    // Comparing whole lists demands the names in section order, and as the expected names all
    // differ, it also rules out a duplicate.
    QCOMPARE(anchors, sectionNames);
    for (const Tag &t : tags) {
        const QString href = t.attributes.value("href");
        // Links that leave the page are skipped. The names contain spaces, so a link may be
        // percent-encoded: "#1.%20Introduction." decodes to the anchor "1. Introduction.".
        if (href.startsWith('#'))
            QVERIFY2(anchors.contains(QUrl::fromPercentEncoding(href.mid(1).toLatin1())), qPrintable(href));
    }
}

void HelpPageTest::pageContent()
{
    const QString page = QString::fromLatin1(carriedPage());
    const QList<Tag> tags = tagsOf(page);
    auto first = [&](const QString &name) {
        for (int i = 0; i < tags.size(); ++i)
            if (tags.at(i).name == name && !tags.at(i).closing)
                return i;
        return -1;
    };

    QCOMPARE(textInside(page, tags, first("title")), QString("Moravel"));
    // Each entry is joined as "http-equiv=content" in lower case, so neither letter case nor the
    // order of the meta tags affects the checks.
    QStringList metas;
    for (const Tag &t : tags)
        if (t.name == "meta")
            metas << t.attributes.value("http-equiv").toLower() + "=" + t.attributes.value("content").toLower();
    QVERIFY(metas.contains("content-type=text/html; charset=windows-1252"));
    QVERIFY(metas.contains("content-language=en-us"));
    QVERIFY(page.contains(QRegularExpression("a\\[href\\]:hover\\s*\\{\\s*color:\\s*#FF0000;\\s*font-weight:\\s*bold\\s*\\}")));

    const Tag body = tags.at(first("body"));
    QCOMPARE(body.attributes.value("bgcolor"), QString("#000000"));
    QCOMPARE(body.attributes.value("text"), QString("#FFFFFF"));
    QCOMPARE(body.attributes.value("link"), QString("#FFFF00"));
    QCOMPARE(body.attributes.value("vlink"), QString("#FFFF00"));
    QCOMPARE(body.attributes.value("alink"), QString("#C0C0C0"));

    // Heading and release line, then the contents in section order.
    const int heading = first("p");
    QCOMPARE(tags.at(heading).attributes.value("align"), QString("center"));
    QCOMPARE(textInside(page, tags, heading), QString("Tulivo 3.0"));
    QVERIFY(page.contains("<font color=\"#0000FF\" size=\"7\">Tulivo 3.0</font>"));
    QVERIFY(page.contains("<font color=\"#008080\">Release 3.0. 1/7/2003, Moravel</font>"));
    // Collects every link that starts with "#", wherever it stands. The comparison with
    // sectionNames therefore allows no further link within the page, such as one back to the top.
    QStringList contents;
    for (int i = 0; i < tags.size(); ++i)
        if (tags.at(i).name == "a" && !tags.at(i).closing && tags.at(i).attributes.value("href").startsWith('#'))
            contents << textInside(page, tags, i);
    QCOMPARE(contents, sectionNames);

    // Each section: a green heading holding its anchor; all but the last at double spacing.
    QStringList mailLinksIn;
    for (int s = 0; s < sectionNames.size(); ++s) {
        const QString anchor = "<a name=\"" + sectionNames.at(s) + "\">";
        const qsizetype start = page.indexOf(anchor);
        QVERIFY(start > 0);
        // A section ends where the next anchor begins, and the last one ends with the page.
        const qsizetype end = s + 1 < sectionNames.size()
            ? page.indexOf("<a name=\"" + sectionNames.at(s + 1) + "\">") : page.size();
        // Starts at the nearest "<div" before the anchor, so that the section's own div comes
        // first for the class check. The slice stops at the next anchor and so also holds whatever
        // markup the next heading has before it.
        const QString section = page.mid(page.lastIndexOf("<div", start), end - page.lastIndexOf("<div", start));
        // The expected opening is 25 characters long, which leaves room in the 40 for a little
        // white space before the anchor.
        QVERIFY(page.mid(start - 40, 40).contains("<b><font color=\"#00FF00\">"));
        // Both sides are truth values, so this also fails if the last section does carry the
        // class.
        QCOMPARE(section.startsWith("<div class=\"double\">"), s + 1 < sectionNames.size());
        if (section.contains("href=\"mailto:tulivo@example.org\""))
            mailLinksIn << sectionNames.at(s);
        // Index 5 is "6. Font.", the section that has to name the font file.
        if (s == 5)
            QVERIFY(section.contains("\"Ombrita.ttf\""));
    }
    QCOMPARE(mailLinksIn, QStringList({"6. Font.", "8. Updates."}));
    QVERIFY(page.contains(QRegularExpression("\\.double\\s*\\{\\s*line-height:\\s*200%\\s*\\}")));
    for (const char *credit : {"<p><b>Programming : Ombrita</b></p>", "<p><b>Program Testing : Quillon.</b></p>",
                               "<p><b>Original Theme By : Moravel</b></p>"})
        QVERIFY2(page.contains(credit), credit);
}

void HelpPageTest::sameFileFromEveryPlace()
{
    ScriptedInteraction scripted;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    frame.menuItem("read")->trigger();
    frame.toolButton("Help")->trigger();
    QTest::mouseDClick(frame.OLE1, Qt::LeftButton);
    QTemporaryDir dir;
    // The text of this file is empty, which countStart() takes as a first run: it welcomes the
    // user and calls the function it is given. That is the fourth opening, after the menu, the
    // tool button and the double click.
    const QString counter = dir.filePath("021rtlv.olx");
    writeFileBytes(counter, "{\\rtf1\\ansi }");
    countStart(*frame.Times, counter, [] { return showHelpPage(); }); // a first run

    QCOMPARE(scripted.openedUrls.size(), 4);
    const QUrl url = scripted.openedUrls.first();
    for (const QUrl &other : scripted.openedUrls)
        QCOMPARE(other, url);
    QVERIFY(url.isLocalFile());
    QCOMPARE(QFileInfo(url.toLocalFile()).dir(), QDir(pageFolder()));
    // The added slash keeps a neighbouring folder whose name merely begins with the same
    // characters from passing.
    QVERIFY(pageFolder().startsWith(cache_->path() + "/"));
    QCOMPARE(readFileBytes(url.toLocalFile()), carriedPage());
    // The one message belongs to the first run; the other three openings must not add any.
    QCOMPARE(titles(scripted.messages()), QStringList({"Welcome"}));
}

void HelpPageTest::folderIsTheUsersAlone()
{
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
        | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    QVERIFY(!writeHelpPage().isEmpty());
    QFileInfo folder(pageFolder());
    QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
    // The owner must keep the right to write, since the page is written again at each opening.
    QVERIFY(folder.permissions() & QFileDevice::WriteOwner);

    // A folder left open to others by an earlier run is closed again.
    QVERIFY(QFile::setPermissions(pageFolder(), QFileDevice::Permissions(0x7777)));
    QVERIFY(!writeHelpPage().isEmpty());
    // QFileInfo caches what it has read; without the refresh, the last comparison would see the
    // permissions from before the second write.
    folder.refresh();
    QCOMPARE(folder.permissions() & others, QFileDevice::Permissions());
}

void HelpPageTest::rewrittenAtEachOpening()
{
    ScriptedInteraction scripted;
    QVERIFY(showHelpPage());
    const QString path = scripted.openedUrls.first().toLocalFile();
    // Stands in for a page changed between two openings. Code that skipped writing because the
    // file exists would leave this text in place.
    writeFileBytes(path, "<html>something else</html>");
    QVERIFY(showHelpPage());
    QCOMPARE(readFileBytes(path), carriedPage());
}

void HelpPageTest::plantedLinkIsNotFollowed()
{
    QTemporaryDir elsewhere;
    const QString victim = elsewhere.filePath("victim.txt");
    writeFileBytes(victim, "keep me");
    // The cache folder is new for this test, so the page's folder has to be made before a link can
    // be put into it.
    QVERIFY(QDir().mkpath(pageFolder()));
    const QString path = pageFolder() + "/Help.htm";
    QVERIFY(QFile::link(victim, path));

    QVERIFY(!writeHelpPage().isEmpty());
    QCOMPARE(readFileBytes(victim), QByteArray("keep me"));
    // Reading the path would follow a link, so the content check below cannot by itself tell a
    // real file from a link to one.
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(readFileBytes(path), carriedPage());
}

void HelpPageTest::failureFromMenuOrToolbar_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("browserRefuses");
    // Three openers with two failures each give six rows.
    for (const char *opener : {"menu", "toolbar", "box"}) {
        QTest::addRow("%s, the browser refuses", opener) << opener << true;
        QTest::addRow("%s, no folder for the page", opener) << opener << false;
    }
}

void HelpPageTest::failureFromMenuOrToolbar()
{
    QFETCH(QString, opener);
    QFETCH(bool, browserRefuses);
    if (!browserRefuses) { // the cache folder would have to be made inside a file
        const QString blocker = cache_->filePath("a-file");
        writeFileBytes(blocker, "not a folder");
        // Replaces the folder chosen by init(). Nothing has to be restored, because init() sets a
        // fresh one before the next row or test.
        qputenv("XDG_CACHE_HOME", blocker.toLocal8Bit());
    }
    ScriptedInteraction scripted;
    scripted.openUrlResult = !browserRefuses;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    if (opener == "menu")
        frame.menuItem("read")->trigger();
    else if (opener == "toolbar")
        frame.toolButton("Help")->trigger();
    else
        QTest::mouseDClick(frame.OLE1, Qt::LeftButton);

    const QList<ShownDialog> messages = scripted.messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages.at(0).title, QString("Tulivo"));
    QCOMPARE(messages.at(0).icon, MsgIcon::Critical);
    QCOMPARE(messages.at(0).buttons, MsgButtons::OK);
    QVERIFY(messages.at(0).text.contains("help page"));
    // A refused address is still recorded, hence 1. When the page cannot be written there is no
    // address to open, hence 0.
    QCOMPARE(scripted.openedUrls.size(), browserRefuses ? 1 : 0);
    // Here the failure is reported and the program carries on, whereas a first run that cannot
    // open the page ends it.
    QVERIFY(scripted.endedWith.isEmpty());
    QVERIFY(frame.isVisible());
}

void HelpPageTest::boxOnTheToolbar()
{
    ScriptedInteraction scripted;
    frmMain frame;
    QVERIFY(frame.loadAndShow());
    QVERIFY(QTest::qWaitForWindowExposed(&frame));
    HelpPageBox *box = frame.OLE1;
    QVERIFY(box);
    QCOMPARE(box->objectName(), QString("OLE1"));
    QCOMPARE(box->parentWidget(), frame.tbToolBar);
    QCOMPARE(box->geometry(), twipsRect(9360, 120, 375, 255));
    QVERIFY(!box->pixmap().isNull());
    QVERIFY(box->isVisible());
    // It covers none of the toolbar's own controls.
    for (QAction *action : frame.tbToolBar->actions()) {
        QWidget *control = frame.tbToolBar->widgetForAction(action);
        // An action may have no widget, and a hidden control covers nothing. Both rectangles are
        // measured in the toolbar's coordinates, so they can be compared directly.
        if (control && control->isVisible())
            QVERIFY2(!control->geometry().intersects(box->geometry()), qPrintable(action->text()));
    }

    // A single click does nothing; hiding the toolbar hides the box.
    QTest::mouseClick(box, Qt::LeftButton);
    QCOMPARE(scripted.openedUrls.size(), 0);
    frame.menuItem("tbr")->trigger();
    QVERIFY(!frame.tbToolBar->isVisible());
    // A child widget does not count as visible while its parent is hidden, so the box follows the
    // toolbar; the second trigger of the same menu item brings both back.
    QVERIFY(!box->isVisible());
    frame.menuItem("tbr")->trigger();
    QVERIFY(box->isVisible());
}

QTEST_MAIN(HelpPageTest)
#include "test_help_page.moc"
