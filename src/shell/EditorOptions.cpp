#include "shell/EditorOptions.h"

#include "platform/dialogs/UserDialogs.h"
#include "platform/editor/SourceEditor.h"
#include "shell/IniFile32.h"
#include "shell/QuorvelError.h"
#include "shell/QuorvelF.h"

#include <QAction>
#include <QToolBar>

#include <algorithm>

namespace {

// Asks for a whole number; nothing when cancelled.
std::optional<std::int32_t> askNumber(TQuorvelF& w, const char* caption, const char* prompt, int current, bool complain)
{
    auto answer = w.dialogs().inputBox(caption, prompt, std::to_string(current));
    if (!answer)
        return std::nullopt;
    std::int32_t value = 0;
    if (!TIniFile32::ParseInteger(*answer, value)) {
        if (complain)
            throw QuorvelError(*answer + " is not a valid integer");
        return std::nullopt;
    }
    return value;
}

} // namespace

TEditorOptions::TEditorOptions(TQuorvelF& window)
    : QObject(&window)
    , w_(window)
{
    w_.bindCommand("Small1", [this] { Small1Click(); });
    w_.bindCommand("Medium1", [this] { Medium1Click(); });
    w_.bindCommand("Large1", [this] { Large1Click(); });
    w_.bindCommand("TabWidth1", [this] { TabWidth1Click(); });
    w_.bindCommand("HorizontalScrollWidth1", [this] { HorizontalScrollWidth1Click(); });
    w_.bindCommand("Linenumberdigits1", [this] { Linenumberdigits1Click(); });
    w_.bindCommand("SelectionModeNormal1", [this] { SelectionModeNormal1Click(); });
    w_.bindCommand("SelectionModeLine1", [this] { SelectionModeLine1Click(); });
    w_.bindCommand("SeelctionModeColumn1", [this] { SeelctionModeColumn1Click(); });
    w_.bindCommand("EditBar1", [this] { EditBar1Click(); });
    w_.bindCommand("BrowserBar1", [this] { BrowserBar1Click(); });
    w_.bindCommand("ScriptBox1", [this] { ScriptBox1Click(); });
    w_.bindCommand("DocumentSize1", [this] { DocumentSize1Click(); });
    w_.bindCommand("About1", [this] { About1Click(); });
    connect(w_.editor, &SourceEditor::caretMoved, this, &TEditorOptions::editorStatusChange);
}

void TEditorOptions::Small1Click()
{
    w_.editor->setFontPoints(8);
}
void TEditorOptions::Medium1Click()
{
    w_.editor->setFontPoints(10);
}
void TEditorOptions::Large1Click()
{
    w_.editor->setFontPoints(12);
}

void TEditorOptions::TabWidth1Click()
{
    auto n = askNumber(w_, "Quorvel Tab Width", "Enter new tab width (>=2):", w_.editor->tabWidthSetting(), true);
    if (n && *n >= 2)
        w_.editor->setTabWidthSetting(*n);
}

void TEditorOptions::HorizontalScrollWidth1Click()
{
    auto n = askNumber(w_, "Quorvel Horizontal Scroll Width",
        "Enter new horizontal scroll width (80-32767):", w_.editor->scrollWidthChars(), true);
    if (n && *n >= 80 && *n <= 32767)
        w_.editor->setScrollWidthChars(*n);
}

void TEditorOptions::Linenumberdigits1Click()
{
    auto n = askNumber(w_, "Quorvel Line numbers", "Enter number of digits", w_.editor->gutterDigits(), false);
    if (n)
        w_.editor->setGutterDigits(std::clamp<std::int32_t>(*n, 2, 12));
}

void TEditorOptions::SelectionModeNormal1Click()
{
    w_.editor->setSelectionMode(SourceEditor::SelectionMode::Normal);
}
void TEditorOptions::SelectionModeLine1Click()
{
    w_.editor->setSelectionMode(SourceEditor::SelectionMode::Line);
}
void TEditorOptions::SeelctionModeColumn1Click()
{
    w_.editor->setSelectionMode(SourceEditor::SelectionMode::Column);
}

void TEditorOptions::EditBar1Click()
{
    // A checkable action has already flipped its mark when this runs.
    w_.ToolBar1->setVisible(w_.action("EditBar1")->isChecked());
}

void TEditorOptions::BrowserBar1Click()
{
    w_.ToolBar2->setVisible(w_.action("BrowserBar1")->isChecked());
}

void TEditorOptions::ScriptBox1Click()
{
    w_.scriptbox->Update();
}

void TEditorOptions::DocumentSize1Click()
{
    w_.dialogs().showMessage("Document size: " + std::to_string(w_.editor->textSize()) + " bytes");
}

void TEditorOptions::About1Click()
{
    w_.dialogs().showMessage("Quorvel 6\n\nAn editor for web pages and small scripts.\n\n"
                             "Made by the Quorvel team with Qt, QScintilla, PCRE2, libxml2, libxslt, "
                             "libpng, libjpeg-turbo and giflib.");
}

void TEditorOptions::editorStatusChange(int line, int column)
{
    w_.setStatusText(1, QString::number(line) + QStringLiteral(": ") + QString::number(column));
}
