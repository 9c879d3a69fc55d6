// The keys a document window carries, checked against the list of keys
// written out below: name, code, place, size, caption, font, tooltip and
// caret rule of every key; and how the panels cover the keys beneath them.

#include "Form1.h"
#include "RichTextBox.h"
#include "ScriptedInteraction.h"
#include "Twips.h"

#include <QAccessible>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QSet>
#include <QtTest>

namespace {

// One line a key: name, code, left and top in twips (in the window, or in
// the Advanced panel after "panel:"), caret rule, tooltip (C: the caption,
// N: the no-shortcut text).
const char *const expectedKeys = R"(
window:
Command1 97 240 240 trimmed C
Command2 65 720 240 trimmed C
Command3 105 1200 240 trimmed C
Command4 117 1680 240 trimmed C
Command5 209 2160 240 trimmed N
Command6 101 2640 240 trimmed C
Command7 69 3120 240 trimmed C
Command8 111 3600 240 trimmed C
Command9 107 5520 240 end C
Command10 90 6000 240 end C
Command11 103 6480 240 end C
Command12 122 6960 240 end C
Command13 44 7440 240 end C
Command14 99 8400 240 end C
Command15 74 8880 240 end C
Command16 106 9360 240 end C
Command17 60 9840 240 end C
Command18 53 10320 240 end C
Command45 33 240 840 trimmed C
Command46 64 720 840 trimmed C
Command47 35 1200 840 trimmed C
Command66 36 1920 840 trimmed C
Command48 37 2640 840 trimmed C
Command49 94 3120 840 trimmed C
Command50 236 3600 840 trimmed N
Command23 56 5520 840 end C
Command22 79 6000 840 end C
Command21 68 6480 840 end C
Command20 49 6960 840 end C
Command19 52 7440 840 end C
Command24 116 8400 840 trimmed C
Command25 54 8880 840 end C
Command26 100 9360 840 end C
Command27 34 9840 840 end C
Command28 78 10320 840 end C
Command51 42 240 1440 end C
Command52 40 720 1440 end C
Command53 41 1200 1440 end C
Command58 45 1680 1440 end C
Command57 43 2160 1440 end C
Command56 124 2640 1440 end C
Command55 126 3120 1440 end C
Command54 238 3600 1440 end N
Command29 112 5520 1440 end C
Command30 102 6000 1440 end C
Command31 98 6480 1440 end C
Command32 70 6960 1440 end C
Command33 109 7440 1440 end C
Command34 121 8400 1440 end C
Command35 82 8880 1440 end C
Command36 76 9360 1440 end C
Command37 118 9840 1440 end C
Command38 119 10320 1440 end C
Command39 72 5520 2040 end C
Command40 115 6000 2040 end C
Command41 104 6480 2040 end C
Command42 81 6960 2040 end C
Command43 232 7440 2040 end N
Command44 63 8400 2040 end C
Command60 114 8880 2040 end C
Command61 108 9360 2040 end C
Command62 61 9840 2040 end C
Command63 55 10320 2040 end C
Command64 87 5520 2640 end C
Command75 92 6000 2640 end C
Command76 88 6480 2640 end C
Command67 120 6960 2640 end C
Command81 113 7440 2640 end C
Command77 96 8400 2640 end C
Command78 84 8880 2640 end C
Command79 85 9360 2640 end C
Command71 83 9840 2640 end C
Command80 50 10320 2640 end C
panel:
Command101 51 960 360 end C
Command102 57 1440 360 end C
Command100 48 1920 360 end C
Command103 95 2400 360 end C
Command97 163 2880 360 end N
Command98 91 3360 360 end C
Command99 123 3840 360 end C
Command96 125 960 960 end C
Command95 58 1440 960 end C
Command94 39 1920 960 end C
Command93 62 2400 960 end C
Command92 47 2880 960 end C
Command73 59 3360 960 end C
Command74 73 3840 960 end C
Command91 170 960 1560 end N
Command90 186 1440 1560 end N
Command89 191 1920 1560 end N
Command88 172 2400 1560 end N
Command87 189 2880 1560 end N
Command86 188 3360 1560 end N
Command85 161 3840 1560 end N
Command84 171 960 2160 end N
Command83 187 1440 2160 end N
Command82 166 1920 2160 end N
Command72 220 2400 2160 end N
Command70 162 2880 2160 end N
Command69 165 3360 2160 end N
Command68 237 3840 2160 end N
)";

// Shared by the tooltip checks and the accessible description check, and compared exactly, so a
// change of wording in the program has to be made here too.
const QString noShortcut = QStringLiteral("No Keyboard Shortcut Key. Press This Button To insert");

// One line of the list above. `left` and `top` are twips relative to the widget the key lies on,
// so the same numbers mean different places in the window and in the panel.
struct ExpectedKey
{
    QString name;
    int code = 0;
    bool inPanel = false;
    int left = 0, top = 0;
    bool trimmed = false;
    bool noShortcutTip = false;
};

// Reads the list top to bottom, with a heading line deciding where the keys after it belong until
// the next heading. Line "Command97 163 2880 360 end N" under "panel:" becomes code 163, inPanel,
// left 2880, top 360, not trimmed, with the no-shortcut tooltip.
QList<ExpectedKey> parseExpectedKeys()
{
    QList<ExpectedKey> keys;
    bool inPanel = false;
    // The raw string begins and ends with a line break; skipping empty parts removes the blank
    // entries these would give.
    const QStringList lines = QString::fromLatin1(expectedKeys).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &line : lines) {
        if (line == QLatin1String("window:") || line == QLatin1String("panel:")) {
            inPanel = line == QLatin1String("panel:");
            continue;
        }
        const QStringList f = line.split(QLatin1Char(' '));
        Q_ASSERT(f.size() == 6);
        // The values are matched to ExpectedKey's members by position, so a member added or moved
        // there must be added or moved here as well.
        keys.append({f[0], f[1].toInt(), inPanel, f[2].toInt(), f[3].toInt(),
                     f[4] == QLatin1String("trimmed"), f[5] == QLatin1String("N")});
    }
    return keys;
}

// childAt() of the window expects window coordinates, while a key's own geometry is relative to
// its parent, hence the mapping.
QPoint centreInForm(QWidget *form, QWidget *w)
{
    return w->mapTo(form, w->rect().center());
}

// Climbs the parent chain, starting with `w` itself. A null `w`, which childAt() returns when it
// hits nothing, gives false.
bool isOrIsInside(QWidget *w, QWidget *ancestor)
{
    for (; w; w = w->parentWidget()) {
        if (w == ancestor)
            return true;
    }
    return false;
}

} // namespace

// One window serves the whole class, so a test that changes it must put it back or set what it
// needs first. `expected` is filled in initTestCase, which QtTest runs before key_data, so the
// rows can be built from it.
class TestKeyTable : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { delete form; }
    void expectedListIsWhole();
    void key_data();
    void key();
    void spaceBarAndAdvancedButton();
    void buttonsAreExactlyTheNamedOnes();
    void codesAreDistinctAndNoShortcutTipsAreTheHighCodes();
    void shownPanelsCoverTheKeysBeneath();

private:
    ScriptedInteraction interaction;
    Form1 *form = nullptr;
    QList<ExpectedKey> expected;
};

void TestKeyTable::initTestCase()
{
    expected = parseExpectedKeys();
    form = new Form1;
    // Large enough for the whole layout, as a maximized window is (a smaller
    // one scrolls it, and the keys beyond its edges are out of reach of a click).
    form->resize(form->layoutPage()->minimumSize());
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
}

// Guards the list itself: a line lost from it would otherwise only mean one row fewer in key(),
// with nothing failing there. The 101 keys are 73 in the window and 28 in the panel.
void TestKeyTable::expectedListIsWhole()
{
    QCOMPARE(expected.size(), 101);
    int inPanel = 0, trimmed = 0;
    for (const ExpectedKey &k : expected) {
        // A bool adds as 0 or 1, so these sums count the keys for which the flag is set.
        inPanel += k.inPanel;
        trimmed += k.trimmed;
    }
    QCOMPARE(inPanel, 28);
    QCOMPARE(trimmed, 16);
}

// Only an index travels through the data table, and the row bears the key's name, so a failure
// names the key and a single key can be run by name.
void TestKeyTable::key_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < expected.size(); ++i)
        QTest::newRow(qPrintable(expected[i].name)) << i;
}

void TestKeyTable::key()
{
    QFETCH(int, index);
    const ExpectedKey &k = expected[index];
    QPushButton *button = form->button(k.name);
    QVERIFY(button);

    // The keys lie on the window's layout page (scrolled in a small window).
    QWidget *parent = k.inPanel ? static_cast<QWidget *>(form->Frame1) : form->layoutPage();
    // Checked before the geometry because geometry() is relative to the parent: the same left and
    // top on the wrong parent would put the key elsewhere.
    QCOMPARE(button->parentWidget(), parent);
    QCOMPARE(button->geometry(), twipsRect(k.left, k.top, 495, 495));
    QCOMPARE(button->text(), QString(QChar(k.code)));
    QCOMPARE(button->font().family(), QStringLiteral("Ombrita"));
    QCOMPARE(button->font().pointSizeF(), 14.25);
    QVERIFY(button->font().bold());
    // For ordinary keys the tooltip is the same single character as the caption, drawn or not in
    // another font.
    QCOMPARE(button->toolTip(), k.noShortcutTip ? noShortcut : QString(QChar(k.code)));

    // A screen reader hears the code and the physical key, not the caption's
    // stray Latin letter.
    QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(button);
    QVERIFY(reader);
    const QString name = reader->text(QAccessible::Name);
    const QString description = reader->text(QAccessible::Description);
    const QString code = QString::number(k.code);
    QVERIFY2(name.startsWith(QStringLiteral("Glyph ") + code), qPrintable(name));
    QVERIFY2(description.contains(QStringLiteral("glyph code ") + code), qPrintable(description));
    // A key without a shortcut has no physical key to announce, so its name stops after the code
    // and its description ends with the tooltip's text.
    if (k.noShortcutTip) {
        QCOMPARE(name, QStringLiteral("Glyph ") + code);
        QVERIFY2(description.endsWith(noShortcut), qPrintable(description));
    } else {
        const QChar typed(k.code);
        // Capital letters need Shift: code 65 is announced as "Glyph 65, key Shift+A", code 97 as
        // "Glyph 97, key a". Characters that are not letters are given as they are, so code 33 is
        // "key !" with no mention of Shift.
        const QString physical = typed.isUpper() ? QStringLiteral("Shift+") + typed : QString(typed);
        QCOMPARE(name, QStringLiteral("Glyph %1, key %2").arg(code, physical));
        QVERIFY2(description.contains(QStringLiteral("key ") + physical), qPrintable(description));
    }

    // The press: the code goes at the end; with two leading blanks the
    // trimmed rule leaves the caret two before the end.
    form->T1->setText(QStringLiteral("  x"));
    // click() does not need the button to be visible, so the panel's keys are tested here while
    // the panel is hidden. The setText before it replaces what the previous row typed into the
    // shared window.
    button->click();
    QCOMPARE(form->T1->Text(), QStringLiteral("  x") + QChar(k.code));
    QCOMPARE(form->T1->SelStart(), k.trimmed ? 2 : 4);
    QCOMPARE(form->T1->SelLength(), 0);
}

// These two are not in the list because its checks do not fit them: the space bar's caption is a
// word rather than its character, and the Advanced button types nothing.
void TestKeyTable::spaceBarAndAdvancedButton()
{
    QPushButton *space = form->button(QStringLiteral("Command59"));
    QCOMPARE(space, form->Command59);
    // The bar runs from the left edge of the first key to the right edge of the eighth: 240 + 3855
    // = 4095 = 3600 + 495.
    QCOMPARE(space->geometry(), twipsRect(240, 2040, 3855, 495));
    QCOMPARE(space->text(), QStringLiteral("Space "));
    QCOMPARE(space->toolTip(), QStringLiteral("Space "));
    QCOMPARE(space->accessibleName(), QStringLiteral("Glyph 32, key Space"));

    QPushButton *advanced = form->button(QStringLiteral("Command65"));
    QCOMPARE(advanced, form->Command65);
    // Its left edge, 10920, lies beyond the right edge of the last column of keys, 10320 + 495 =
    // 10815.
    QCOMPARE(advanced->geometry(), twipsRect(10920, 2640, 975, 495));
    QCOMPARE(advanced->text(), QStringLiteral("Advanced"));
    QVERIFY(advanced->toolTip().isEmpty());
}

void TestKeyTable::buttonsAreExactlyTheNamedOnes()
{
    // Command1 to Command103 are the keys, 104 and 105 the Find panel's.
    QSet<QString> names;
    // findChildren searches all levels and includes hidden widgets, so the buttons in both closed
    // panels are found too.
    for (QPushButton *b : form->findChildren<QPushButton *>())
        names.insert(b->objectName());
    QSet<QString> wanted;
    // The 101 listed keys, the space bar (59) and the Advanced button (65) make 103; the Find
    // panel's two make 105. Comparing whole sets reports a stray button as well as a missing one.
    for (int n = 1; n <= 105; ++n)
        wanted.insert(QStringLiteral("Command%1").arg(n));
    QCOMPARE(names, wanted);
}

void TestKeyTable::codesAreDistinctAndNoShortcutTipsAreTheHighCodes()
{
    QSet<int> codes;
    int noShortcutTips = 0;
    for (const ExpectedKey &k : expected) {
        QPushButton *button = form->button(k.name);
        QVERIFY(button);
        // The code is taken from the button's caption rather than from the list, so this tests the
        // window and not the table.
        const int code = button->text().at(0).unicode();
        codes.insert(code);
        const bool tipSaysNoShortcut = button->toolTip() == noShortcut;
        // Holds in both directions: a code of 128 or more must have the no-shortcut tooltip, and a
        // lower one must not have it.
        QCOMPARE(tipSaysNoShortcut, code >= 128);
        noShortcutTips += tipSaysNoShortcut;
    }
    // A set keeps one of each value, so 101 entries from 101 keys means that no two keys type the
    // same code.
    QCOMPARE(codes.size(), 101);
    QCOMPARE(noShortcutTips, 19);
}

// Uses childAt() to ask which widget a click at a key's centre would reach, first with both panels
// closed, then with both open. The window must be big enough to hold the whole layout, which
// initTestCase sees to.
void TestKeyTable::shownPanelsCoverTheKeysBeneath()
{
    QList<QPushButton *> rightBlock, leftBlock;
    for (const ExpectedKey &k : expected) {
        // The panel's own keys are left out: they belong to what covers, not to what is covered.
        if (k.inPanel)
            continue;
        QPushButton *button = form->button(k.name);
        (k.left >= 5520 ? rightBlock : leftBlock).append(button);
    }
    // The left block's keys are its rows 0 to 2; with the space bar they
    // lie under the Find panel.
    QList<QPushButton *> underFind = leftBlock;
    underFind.append(form->Command59);
    // The sizes are checked so that the loops below cannot pass by running over too few keys. The
    // split at 5520 works because the left block's last column starts at 3600.
    QCOMPARE(rightBlock.size(), 50);
    // The left block has 8, 7 and 8 keys in its rows, 23 in all, plus the space bar.
    QCOMPARE(underFind.size(), 23 + 1);

    // Both panels hidden: every key can be hit.
    for (QPushButton *b : rightBlock + underFind)
        QCOMPARE(form->childAt(centreInForm(form, b)), b);

    form->Command65->click();
    // The Find panel is shown directly, as only its place over the keys matters here, not how it
    // is opened.
    form->Frame2->show();
    QVERIFY(form->Frame1->isVisible());
    // The centre of a covered key may fall on the panel's background or on one of the panel's own
    // buttons; either counts as covered.
    for (QPushButton *b : rightBlock)
        QVERIFY2(isOrIsInside(form->childAt(centreInForm(form, b)), form->Frame1), qPrintable(b->objectName()));
    for (QPushButton *b : underFind)
        QVERIFY2(isOrIsInside(form->childAt(centreInForm(form, b)), form->Frame2), qPrintable(b->objectName()));
    // The Advanced button must stay reachable while the panel is open, as it is also what closes
    // it.
    QCOMPARE(form->childAt(centreInForm(form, form->Command65)), form->Command65);

    // The Advanced button still works with the panel over the keys.
    QTest::mouseClick(form->Command65, Qt::LeftButton);
    QVERIFY(!form->Frame1->isVisible());
    QCOMPARE(form->Command65->text(), QStringLiteral("Advanced"));
    // Restores the shared window to both panels hidden.
    form->Frame2->hide();
}

QTEST_MAIN(TestKeyTable)
#include "test_key_table.moc"
