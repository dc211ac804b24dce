#pragma once
// The progress window of a layout run: the page being prepared, and the button
// (or Esc) that stops the run after the current page.

#include <QDialog>

class QLabel;
class QPushButton;
class TVisualReport;

class TPageForm : public QDialog {
    Q_OBJECT
public:
    explicit TPageForm(TVisualReport *sheet);
    QLabel *_Label_2 = nullptr;          // the page label
    QPushButton *_BitBtn_1 = nullptr;    // "[Esc鍵] 中斷"
    void setPageText(const QString &text);

protected:
    void keyPressEvent(QKeyEvent *e) override;

private:
    void abort();
    TVisualReport *sheet_;
};
