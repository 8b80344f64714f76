// SPDX-License-Identifier: MIT
#include "firstrunhint.h"

#include "portlist.h"
#include "rysowanie.h"

#include <QEvent>
#include <QPalette>

FirstRunHint::FirstRunHint(rysowanie *sonarView)
    : QLabel(sonarView->parentWidget()), view(sonarView)
{
    setObjectName(QStringLiteral("firstRunHint"));
    setText(tr("Wybierz port plytki z listy portow\nalbo \"%1\", aby wyprobowac program bez "
               "plytki")
                .arg(PortList::demoText()));
    setAlignment(Qt::AlignCenter);
    setWordWrap(true);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Grey on the view's black, a hint rather than part of the picture.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, QColor(160, 160, 160));
    setPalette(colours);
    view->installEventFilter(this);
    cover();
    raise();
}

void FirstRunHint::dismiss()
{
    view->removeEventFilter(this);
    hide();
}

// The window's layout may move and resize the view; a font of another size
// resizes the legend.
bool FirstRunHint::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == view &&
        (type == QEvent::Move || type == QEvent::Resize || type == QEvent::FontChange))
        cover();
    return false;
}

void FirstRunHint::cover()
{
    setGeometry(view->geometry());
    keepClearOfLegend();
    raise();
}

// Beside the legend in the top left corner where the words fit there, else
// below it; the words stay centred in the room left.
void FirstRunHint::keepClearOfLegend()
{
    const QRect legend = view->legendRect();
    if (legend.isEmpty()) {
        setContentsMargins(QMargins());
        return;
    }
    const int gap = 8;
    const QMargins beside(legend.right() + 1 + gap, 0, 0, 0);
    const QMargins below(0, legend.bottom() + 1 + gap, 0, 0);
    const QRect room = rect() - beside;
    const QRect words =
        fontMetrics().boundingRect(room, int(alignment()) | Qt::TextWordWrap, text());
    setContentsMargins(room.contains(words) ? beside : below);
}
