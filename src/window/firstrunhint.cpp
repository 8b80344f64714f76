// SPDX-License-Identifier: MIT
#include "firstrunhint.h"

#include "portlist.h"

#include <QEvent>
#include <QPalette>

FirstRunHint::FirstRunHint(QWidget *sonarView) : QLabel(sonarView->parentWidget()), view(sonarView)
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

// The window's layout may move and resize the view.
bool FirstRunHint::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        cover();
    return false;
}

void FirstRunHint::cover()
{
    setGeometry(view->geometry());
    raise();
}
