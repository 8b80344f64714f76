// SPDX-License-Identifier: MIT
#ifndef FIRSTRUNHINT_H
#define FIRSTRUNHINT_H

#include <QLabel>

class rysowanie;

// A few words over the empty sonar view on how to begin: choose the board's
// port, or the emulated board to try the program without one. It lies over
// the view without being part of it, so that the view's picture and its
// image stay as they are, lets the mouse through, and goes for good with
// dismiss(). Its words keep clear of the view's colour legend.
class FirstRunHint : public QLabel
{
    Q_OBJECT

public:
    // Over `view`, in the view's parent.
    explicit FirstRunHint(rysowanie *view);

public slots:
    void dismiss();
    // The view's legend may have come, gone or changed its size.
    void keepClearOfLegend();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void cover();

    rysowanie *view;
};

#endif // FIRSTRUNHINT_H
