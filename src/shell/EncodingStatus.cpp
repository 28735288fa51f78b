#include "shell/EncodingStatus.h"

#include "base/Documents.h"
#include "base/Workbench.h"
#include "platform/editor/SourceEditor.h"

#include <QLabel>
#include <QTimer>

namespace {

constexpr TEncodingStatus::BreakCommand kBreakCommands[] = {
    { "ConvertBreaksCRLF", "CR &LF (Windows)", "\r\n" },
    { "ConvertBreaksLF", "LF (&Unix)", "\n" },
    { "ConvertBreaksCR", "CR (classic &Mac)", "\r" },
};

QLabel* statusPanel(const char* name)
{
    auto* panel = new QLabel;
    panel->setObjectName(QString::fromLatin1(name));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    return panel;
}

} // namespace

TEncodingStatus::TEncodingStatus(Workbench& workbench)
    : QObject(&workbench.mainWindow())
    , w_(workbench)
    , encoding_(statusPanel("EncodingPanel"))
    , lineBreaks_(statusPanel("LineBreakPanel"))
    , refreshLater_(new QTimer(this))
{
    w_.addStatusWidget(encoding_);
    w_.addStatusWidget(lineBreaks_);
    TDocuments& docs = w_.docs();
    for (codepage::Encoding e : codepage::Choices())
        w_.bindCommand(ReopenCommand(e), [this, e] { w_.docs().ReopenWithEncoding(e); });
    for (const BreakCommand& c : kBreakCommands)
        w_.bindCommand(QString::fromLatin1(c.name), [this, &c] {
            w_.editor().convertLineBreaks(c.lineBreak);
            Refresh();
        });
    for (auto signal : { &TDocuments::currentFileChanged, &TDocuments::documentsClosed, &TDocuments::encodingChanged })
        connect(&docs, signal, this, &TEncodingStatus::Refresh);
    connect(&docs, &TDocuments::documentSaved, this, &TEncodingStatus::Refresh);
    // A break of another kind typed, pasted or undone makes the breaks mixed.
    // The editor tells of a change before making it: the panels are filled
    // once it is made, and once for a burst of changes.
    refreshLater_->setSingleShot(true);
    refreshLater_->setInterval(0);
    connect(refreshLater_, &QTimer::timeout, this, &TEncodingStatus::Refresh);
    connect(&w_.editor(), &SourceEditor::textChanged, refreshLater_, qOverload<>(&QTimer::start));
    Refresh();
}

QString TEncodingStatus::ReopenCommand(codepage::Encoding encoding)
{
    QString name = QString::fromUtf8(codepage::NameOf(encoding).data(), qsizetype(codepage::NameOf(encoding).size()));
    name.remove(QLatin1Char('-')).remove(QLatin1Char(' '));
    return QStringLiteral("ReopenAs") + name;
}

std::span<const TEncodingStatus::BreakCommand> TEncodingStatus::BreakCommands()
{
    return kBreakCommands;
}

QString TEncodingStatus::EncodingText() const
{
    const SourceEditor& e = w_.editor();
    const std::string_view name = codepage::NameOf(e.documentEncoding());
    QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    if (e.documentEncoding() == codepage::Encoding::Utf8 && e.documentHasByteOrderMark())
        text += QStringLiteral(" with BOM");
    return text;
}

void TEncodingStatus::Refresh()
{
    encoding_->setText(EncodingText());
    const std::string_view breaks = w_.editor().lineBreakName();
    lineBreaks_->setText(QString::fromLatin1(breaks.data(), qsizetype(breaks.size())));
}
