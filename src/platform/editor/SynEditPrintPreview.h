#pragma once
// The preview control: the print engine's pages as they will be printed, one
// at a time, fitted whole, fitted to the width, or at a percentage of their
// real size, with scroll bars when they are larger than the window.
#include <QAbstractScrollArea>

class TSynEditPrint;

enum class TSynPreviewScale { WholePage, PageWidth, Percent };

class TSynEditPrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit TSynEditPrintPreview(QWidget* parent = nullptr);

    // The engine whose pages are shown; the caller keeps it.
    void setSynEditPrint(TSynEditPrint* engine);
    TSynEditPrint* synEditPrint() const { return engine_; }

    TSynPreviewScale ScaleMode() const { return mode_; }
    void setScaleMode(TSynPreviewScale mode);
    // The shown size as a percentage of the real one (whatever the mode).
    int ScalePercent() const;
    void setScalePercent(int percent); // sets Percent mode

    int PageNumber() const { return page_; }
    int PageCount() const;
    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    // Lays the pages out again and shows the first.
    void UpdatePreview();

    // The page on the screen, in the control's pixels.
    QRectF pageRect() const;

signals:
    // A page is shown (from 1).
    void PreviewPage(int page);
    void mouseClicked(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showPage(int page);
    // Screen pixels per layout unit.
    double scale() const;
    void updateScrollBars();

    TSynEditPrint* engine_ = nullptr;
    TSynPreviewScale mode_ = TSynPreviewScale::WholePage;
    int percent_ = 100;
    int page_ = 1;
};
