#pragma once

#include <QWidget>

class QStyleOptionTitleBar;

// A caption bar with the title and a close button only, in the style's own caption look, for a
// box that draws its frame itself (WindowFrame::BoxDrawsCaption).
class TitleBar : public QWidget
{
    Q_OBJECT

public:
    explicit TitleBar(QWidget *window);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStyleOptionTitleBar Option() const;
    bool OnCloseButton(QPoint position) const;

    bool m_closePressed = false;
};
