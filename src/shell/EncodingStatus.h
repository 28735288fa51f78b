#pragma once
// The current document's encoding and line-break style, shown in the status
// bar, and "Reopen with Encoding": the commands that read its bytes again in
// another encoding. Nothing is converted except by a command of the user's.
#include "platform/text/CodePages.h"

#include <QObject>
#include <QString>

#include <span>

class QLabel;
class QTimer;
class Workbench;

class TEncodingStatus : public QObject {
    Q_OBJECT
public:
    explicit TEncodingStatus(Workbench& workbench);

    // The command that reopens the document in `encoding` ("ReopenAsWindows1252").
    static QString ReopenCommand(codepage::Encoding encoding);
    // The commands that make every line break of the document one kind.
    struct BreakCommand {
        const char* name;
        const char* caption;
        const char* lineBreak;
    };
    static std::span<const BreakCommand> BreakCommands();
    // What the status bar shows of the current document ("UTF-8 with BOM").
    QString EncodingText() const;
    void Refresh();

private:
    Workbench& w_;
    QLabel* encoding_ = nullptr;
    QLabel* lineBreaks_ = nullptr;
    QTimer* refreshLater_ = nullptr;
};
