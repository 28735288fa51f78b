#pragma once
// Searching the editor text by regular expression: "r.e. Find..." steps
// through the matches in a small find window that stays open beside the
// editor, "r.e. Replace..." replaces every match of the whole text at once.
#include "platform/regex/RegExpr.h"

#include <QDialog>
#include <QObject>

#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class Workbench;

// The find window of "r.e. Find...": only the text, find next and cancel.
class TRegFindWindow : public QDialog {
    Q_OBJECT
public:
    explicit TRegFindWindow(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* edFind = nullptr;
    QPushButton* btnFindNext = nullptr;
    QPushButton* btnCancel = nullptr;

signals:
    void find();
};

// "r.e. Replace": made once, so both boxes keep their last text.
class TreReplaceF : public QDialog {
    Q_OBJECT
public:
    explicit TreReplaceF(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLineEdit* repFind = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* repReplace = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;
};

class TRegexTools : public QObject {
    Q_OBJECT
public:
    explicit TRegexTools(Workbench& workbench);
    ~TRegexTools() override;

    TRegExpr regexEngine;
    // The find run: set by the command, cleared by its first step; the text
    // not yet searched; how many characters of the text lie before it, less one.
    bool firstFind = false;
    std::string findRest;
    long long findOffset = -1;
    TRegFindWindow* regFind = nullptr;
    TreReplaceF* reReplaceF = nullptr;

    void reFind1Click();
    void regFindFind();
    void reReplace1Click();

private:
    bool startFind();
    void keepFindWindowOffMatch(long position);

    Workbench& w_;
    // Set when a match of the empty text ended the rest: nothing is left to find.
    bool findExhausted_ = false;
};
