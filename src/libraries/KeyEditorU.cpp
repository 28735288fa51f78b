/*
 * Supplies a flat, hand-drawn button and a dialog that shows a list of lines in a source editor
 * above an OK and a Cancel button of that kind. Callers fill the dialog with setLines, show it,
 * and on acceptance read keptLines, which keeps only the lines that hold a "=".
 */
#include "libraries/KeyEditorU.h"

#include "base/vopStrings.h"
#include "platform/editor/SourceEditor.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

constexpr int kLeast = 24; // pixels, either side of a slim button
constexpr int kExtraWidth = 6;
constexpr int kExtraHeight = 2;
constexpr QRect kDesignedPlace(199, 154, 667, 441);
const QColor kHoverFace(0, 128, 255);

struct Face {
    QColor face, text;
};

} // namespace

TvopSlimButton::TvopSlimButton(const QString& caption, QWidget* parent)
    : QAbstractButton(parent)
{
    setText(caption);
    setAttribute(Qt::WA_Hover);
}

QSize TvopSlimButton::sizeHint() const
{
    const QSize caption = fontMetrics().size(Qt::TextSingleLine | Qt::TextShowMnemonic, text());
    // The caption's size plus a small margin, never under 24 pixels either way: a 40x15 caption
    // gives 46x24.
    return QSize(std::max(kLeast, caption.width() + kExtraWidth), std::max(kLeast, caption.height() + kExtraHeight));
}

void TvopSlimButton::enterEvent(QEnterEvent* event)
{
    // update() asks for a repaint so the face follows the mouse at once.
    hovered_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void TvopSlimButton::leaveEvent(QEvent* event)
{
    hovered_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void TvopSlimButton::paintEvent(QPaintEvent*)
{
    Face f { Qt::lightGray, Qt::black };
    // Disabled wins over pressed, and pressed over hovered; otherwise the face is light grey with
    // black text.
    if (!isEnabled())
        f = { Qt::lightGray, Qt::gray };
    else if (isDown())
        f = { QColor(Qt::darkBlue), Qt::white };
    else if (hovered_)
        f = { kHoverFace, Qt::yellow };
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, f.face);
    if (isDown() || hovered_) {
        // Raised under the mouse, sunken while pressed.
        const QColor light = isDown() ? Qt::darkGray : Qt::white;
        const QColor dark = isDown() ? Qt::white : Qt::darkGray;
        p.setPen(light);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(dark);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
    p.setPen(f.text);
    // While the button is pressed, the caption shifts one pixel right and down along with the
    // sunken edge.
    p.drawText(isDown() ? r.translated(1, 1) : r, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, text());
}

TKeyEditorF::TKeyEditorF(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("KeyEditorF"));
    setGeometry(kDesignedPlace);
    editor = new SourceEditor;
    editor->setObjectName(QStringLiteral("editor"));
    editor->useCourierNew();
    editor->setMarginType(0, QsciScintilla::NumberMargin);
    // The line-number margin is made wide enough for four digits.
    editor->setMarginWidth(0, QStringLiteral("0000"));
    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    vopSlimButton1 = new TvopSlimButton(QStringLiteral("OK"), Panel1);
    vopSlimButton1->setObjectName(QStringLiteral("vopSlimButton1"));
    vopSlimButton2 = new TvopSlimButton(QStringLiteral("Cancel"), Panel1);
    vopSlimButton2->setObjectName(QStringLiteral("vopSlimButton2"));
    auto* buttons = new QHBoxLayout(Panel1);
    // The stretch pushes both buttons to the right edge.
    buttons->addStretch();
    buttons->addWidget(vopSlimButton1);
    buttons->addWidget(vopSlimButton2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Stretch factor 1 gives the editor all the spare height, and the button panel keeps its own
    // height.
    layout->addWidget(editor, 1);
    layout->addWidget(Panel1);
    connect(vopSlimButton1, &QAbstractButton::clicked, this, &TKeyEditorF::vopSlimButton1Click);
    connect(vopSlimButton2, &QAbstractButton::clicked, this, &QDialog::reject);
}

void TKeyEditorF::setLines(const std::vector<std::string>& lines)
{
    editor->setTextBytes(vopStrings::JoinLines(lines));
}

std::vector<std::string> TKeyEditorF::keptLines() const
{
    std::vector<std::string> kept;
    // Only lines with a "=" survive: "a=b", "" and "note" give just "a=b".
    for (std::string& line : vopStrings::SplitLines(editor->textBytes()))
        if (line.find('=') != std::string::npos)
            kept.push_back(std::move(line));
    return kept;
}

void TKeyEditorF::vopSlimButton1Click()
{
    // Writes the trimmed lines back into the editor before closing, so the text matches what
    // keptLines returns.
    setLines(keptLines());
    accept();
}
