#include "scripting/RebolF.h"

#include "platform/editor/SourceEditor.h"

#include <QVBoxLayout>

TRebolF::TRebolF(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("RebolF"));
    setWindowTitle(QStringLiteral("Script Debug Output"));
    setGeometry(242, 196, 696, 480);
    // Shown by a script's first line of output: the keys stay where the user
    // was typing; a click brings them here.
    setAttribute(Qt::WA_ShowWithoutActivating);
    QFont sans = font();
    sans.setPixelSize(13);
    setFont(sans);

    SynMemo1 = new SourceEditor(this);
    SynMemo1->setObjectName(QStringLiteral("SynMemo1"));
    SynMemo1->useCourierNew();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(SynMemo1);
}
