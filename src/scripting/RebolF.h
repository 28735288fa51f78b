#pragma once
// The window scripts write their debug lines to: a plain text editor the user
// may also type in. It lives hidden from start-up to the end of the program.
#include <QWidget>

#include <string>

class SourceEditor;

class TRebolF : public QWidget {
    Q_OBJECT
public:
    explicit TRebolF(QWidget* parent = nullptr);

    SourceEditor* SynMemo1 = nullptr;
};
