/*
 * Builds the two regular-expression windows, binds the "reFind1" and "reReplace1" commands and
 * runs both on one TRegExpr. The find command shows the non-modal window and sets firstFind; each
 * Find Next passes through the workbench's runCommand into regFindFind, whose first step compiles
 * the expression and takes a copy of the text. Later steps search findRest, the part not yet
 * searched, and findOffset maps each match back to the whole text. Replace compiles, rewrites the
 * whole text in one step and puts the count in status field 1. Both see the editor text through
 * expressionText, with CR LF breaks.
 */
#include "editing/RegexTools.h"

#include "base/ReplacementCount.h"
#include "base/Workbench.h"
#include "editing/EditingParts.h"
#include "editing/MatchPlacement.h"
#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/EditorComfort.h"
#include "platform/editor/SourceEditor.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

namespace {

using editingparts::bytesOf;
using editingparts::placed;

using SB = QsciScintillaBase;

// The designed placement of the two windows and their controls, in pixels.
constexpr QSize kFindSize(403, 76);
constexpr QPoint kFindLabel(8, 12);
constexpr QRect kFindText(84, 8, 216, 24);
constexpr QRect kFindNext(310, 8, 85, 25);
constexpr QRect kFindCancel(310, 40, 85, 25);
constexpr QSize kReplaceSize(565, 178);
constexpr QPoint kReplaceFindLabel(8, 8);
constexpr QRect kReplaceFind(8, 26, 505, 24);
constexpr QPoint kReplaceWithLabel(8, 60);
constexpr QRect kReplaceWith(8, 78, 505, 24);
constexpr QRect kReplaceOk(350, 130, 75, 25);
constexpr QRect kReplaceCancel(438, 130, 75, 25);

QPushButton* button(QWidget* parent, const char* name, const char* caption, const QRect& at)
{
    auto* b = placed<QPushButton>(parent, name, at);
    b->setText(QString::fromLatin1(caption));
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text, QPoint at, QWidget* buddy)
{
    auto* l = new QLabel(QString::fromLatin1(text), parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(at);
    // Sized to its text after moving, and the buddy lets the "&" key of the caption focus the edit
    // box.
    l->adjustSize();
    l->setBuddy(buddy);
    return l;
}

constexpr std::string_view kCrLf = "\r\n";

// The editor text as expressions see it: every line ended by CR LF, except a
// last line that has no break.
std::string expressionText(const SourceEditor& editor)
{
    std::string text = editor.textBytes();
    const std::string_view own = editor.documentView();
    // When the document's own bytes end without a break but textBytes ends with CR LF, that one
    // pair is dropped, so expressions see no break the document lacks.
    if (!own.empty() && own.back() != '\n' && own.back() != '\r' && text.ends_with(kCrLf))
        text.resize(text.size() - kCrLf.size());
    return text;
}

// The position of a character offset (every break counting two); the end of
// the text for an offset at or past it.
long positionOf(const SourceEditor& editor, long long offset)
{
    // Offsets at or past the text's size map to the document's length; the others become a
    // character number for positionOfCharNumber.
    if (offset >= static_cast<long long>(editor.textSize()))
        return editor.SendScintilla(SB::SCI_GETLENGTH);
    return editor.positionOfCharNumber(static_cast<int>(offset));
}

} // namespace

TRegFindWindow::TRegFindWindow(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("regFind"));
    setWindowTitle(QStringLiteral("Find"));
    setFixedSize(kFindSize);
    edFind = placed<QLineEdit>(this, "edFind", kFindText);
    Label1 = label(this, "Label1", "Fi&nd what:", kFindLabel, edFind);
    btnFindNext = button(this, "btnFindNext", "&Find Next", kFindNext);
    btnFindNext->setDefault(true);
    btnCancel = button(this, "btnCancel", "Cancel", kFindCancel);
    connect(btnFindNext, &QPushButton::clicked, this, &TRegFindWindow::find);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TreReplaceF::TreReplaceF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("reReplaceF"));
    setWindowTitle(QStringLiteral("r.e. Replace"));
    setFixedSize(kReplaceSize);
    repFind = placed<QLineEdit>(this, "repFind", kReplaceFind);
    Label1 = label(this, "Label1", "Find:", kReplaceFindLabel, repFind);
    repReplace = placed<QLineEdit>(this, "repReplace", kReplaceWith);
    Label2 = label(this, "Label2", "Replace with:", kReplaceWithLabel, repReplace);
    btnOK = button(this, "btnOK", "Replace", kReplaceOk);
    btnOK->setDefault(true);
    btnCancel = button(this, "btnCancel", "Cancel", kReplaceCancel);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TRegexTools::TRegexTools(Workbench& workbench)
    : w_(workbench)
{
    regFind = new TRegFindWindow(&w_.mainWindow());
    regFind->setModal(false);
    connect(regFind, &TRegFindWindow::find, this, [this] { w_.runCommand([this] { regFindFind(); }); });
    reReplaceF = new TreReplaceF(&w_.mainWindow());

    const std::pair<const char*, void (TRegexTools::*)()> commands[] = {
        { "reFind1", &TRegexTools::reFind1Click },
        { "reReplace1", &TRegexTools::reReplace1Click },
    };
    // Each command name is bound to a lambda holding the member pointer by value.
    for (const auto& [name, handler] : commands)
        w_.bindCommand(QString::fromLatin1(name), [this, h = handler] { (this->*h)(); });
}

TRegexTools::~TRegexTools() = default;

void TRegexTools::reFind1Click()
{
    w_.ShowEditor();
    // The next Find Next starts over on the current text and expression, so edits made since the
    // last run are picked up.
    firstFind = true;
    regFind->show();
    regFind->raise();
    regFind->activateWindow();
}

bool TRegexTools::startFind()
{
    firstFind = false;
    findExhausted_ = false;
    try {
        regexEngine.setExpression(bytesOf(regFind->edFind->text()));
        findRest = expressionText(w_.editor());
        // With findOffset -1, a match position counted from 1 plus the offset gives the match's
        // character offset from 0.
        findOffset = -1;
        // The first run sits in the try, so an error raised by compiling or by running the
        // expression ends in the message; its match is not used, and the step runs the expression
        // again on the same text.
        regexEngine.exec(findRest);
    } catch (const RegExprError&) {
        w_.dialogs().showMessage("error in regular expreassion");
        return false;
    }
    return true;
}

void TRegexTools::regFindFind()
{
    if (firstFind && !startFind())
        return;
    if (findExhausted_ || !regexEngine.exec(findRest)) {
        regFind->hide();
        return;
    }
    // For "b" on "abcabc": p 2, n 1, offsets 1 to 2, so the first 'b' is selected; consumed is 2,
    // the rest becomes "cabc" and findOffset becomes 1, so the next match at p 3 lands at offset
    // 4.
    const auto p = static_cast<long long>(regexEngine.matchPos());
    const auto n = static_cast<long long>(regexEngine.matchLen());
    SourceEditor& editor = w_.editor();
    const long from = positionOf(editor, findOffset + p), to = positionOf(editor, findOffset + p + n);
    EditorComfort::reveal(editor, from, to);
    editor.SendScintilla(SB::SCI_SETSEL, from, to);
    keepFindWindowOffMatch(from);
    // The next step searches after the match; after a match of the empty
    // text, one character further on, so that every step makes progress.
    auto consumed = std::size_t(p - 1 + n);
    // For "x*" on "ab": p 1, n 0, consumed moves from 0 to 1 and the rest becomes "b"; once the
    // rest is empty, the empty match sets findExhausted_ and the next step hides the window.
    if (n == 0) {
        if (consumed >= findRest.size())
            findExhausted_ = true;
        else
            ++consumed;
    }
    findRest.erase(0, consumed);
    findOffset += static_cast<long long>(consumed);
}

// The find window stays where the user put it unless it hides the match;
// then it goes above or below the match's line as the replace question does.
void TRegexTools::keepFindWindowOffMatch(long position)
{
    const QRect line = matchplacement::LineOnScreen(w_.editor(), position);
    // A hidden window, or one clear of the line, stays where it is.
    if (!regFind->isVisible() || !regFind->frameGeometry().intersects(line))
        return;
    QWidget& window = w_.mainWindow();
    const QRect client(window.mapToGlobal(QPoint(0, 0)), window.size());
    const QSize frame = regFind->frameGeometry().size();
    // Bottom + 1 turns QRect's last pixel row into the line's lower edge.
    const QPoint topLeft = matchplacement::BesideLine(client, frame, line.left(), line.top(), line.bottom() + 1);
    // The place is the frame's; setGeometry takes the client area, which a
    // window manager's title bar pushes down.
    const QPoint frameToClient = regFind->geometry().topLeft() - regFind->frameGeometry().topLeft();
    regFind->setGeometry(QRect(topLeft + frameToClient, regFind->size()));
}

void TRegexTools::reReplace1Click()
{
    w_.ShowEditor();
    // A cancelled dialog leaves the text untouched; the boxes keep what was typed.
    if (!w_.dialogs().showModal(*reReplaceF))
        return;
    try {
        regexEngine.setExpression(bytesOf(reReplaceF->repFind->text()));
    } catch (const RegExprError&) {
        w_.dialogs().showMessage("error in regular expression");
        return;
    }
    SourceEditor& editor = w_.editor();
    // The whole text is replaced in one changeTextBytes call with the result of replaceAll, which
    // also counts the replacements read just below.
    editor.changeTextBytes(regexEngine.replaceAll(expressionText(editor), bytesOf(reReplaceF->repReplace->text())));
    const std::size_t replaced = regexEngine.replacements();
    editor.announceCaret();
    w_.setStatusText(1, ReplacementCount(replaced, replaced > 0 ? 1 : 0));
}
