#pragma once
// The key editor: a small window in which a favourites list is edited as text,
// one "caption=path" a line.
#include <QAbstractButton>
#include <QDialog>

#include <string>
#include <vector>

class QWidget;
class SourceEditor;

// A flat button that grows to its caption; its face follows the mouse.
class TvopSlimButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TvopSlimButton(const QString& caption, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool hovered_ = false;
};

class TKeyEditorF : public QDialog {
    Q_OBJECT
public:
    explicit TKeyEditorF(QWidget* parent = nullptr);

    void setLines(const std::vector<std::string>& lines);
    // The lines of the text that hold a "=".
    std::vector<std::string> keptLines() const;

    SourceEditor* editor = nullptr;
    QWidget* Panel1 = nullptr;
    TvopSlimButton* vopSlimButton1 = nullptr;
    TvopSlimButton* vopSlimButton2 = nullptr;

    // OK: drops the lines without a "=" (empty ones too), then closes.
    void vopSlimButton1Click();
};
