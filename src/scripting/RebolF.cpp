#include "scripting/RebolF.h"

#include "platform/editor/SourceEditor.h"

#include <QFont>
#include <QVBoxLayout>

TRebolF::TRebolF(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RebolF"));
    setWindowTitle(QStringLiteral("Script Debug Output"));
    setGeometry(242, 196, 696, 480);
    QFont sans = font();
    sans.setPixelSize(13);
    setFont(sans);

    SynMemo1 = new SourceEditor(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    // "Courier New", 17 pixels high: 13 points at 96 dots an inch.
    QFont mono(QStringLiteral("Courier New"));
    mono.setStyleHint(QFont::Monospace);
    mono.setFamilies({QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"),
                      QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace")});
    mono.setPointSize(13);
    SynMemo1->setFont(mono);
    SynMemo1->setFontPoints(13);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SynMemo1);
}
