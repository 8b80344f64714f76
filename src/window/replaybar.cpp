// SPDX-License-Identifier: MIT
#include "replaybar.h"

#include "replaytimeline.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace {

// The strip the bar takes: the replaced widget's, grown to the bar's height
// about its middle.
constexpr int BarHeight = 30;

} // namespace

// A strip of playback controls that takes the place of another widget under the same parent. The
// timeline holds the state: buttons, slider, speed box and keys only call it, and its signals come
// back to showShot(), showPlaying() and the speed box, which redraw the controls. setShown() swaps
// the bar with the widget it replaces, and followReplaced() lays it over that widget's place.
// Opening and closing a recording are passed on as signals.
ReplayBar::ReplayBar(ReplayTimeline *replayTimeline, QWidget *replacedWidget)
    : QWidget(replacedWidget->parentWidget()), timeline(replayTimeline), replaced(replacedWidget)
{
    setObjectName(QStringLiteral("replayBar"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    first = addButton(QStyle::SP_MediaSkipBackward, QStringLiteral("replayFirst"),
                      tr("Pierwszy strzal (Home)"));
    back = addButton(QStyle::SP_MediaSeekBackward, QStringLiteral("replayBack"),
                     tr("Poprzedni strzal (strzalka w lewo)"));
    play = addButton(QStyle::SP_MediaPlay, QStringLiteral("replayPlay"), QString());
    forward = addButton(QStyle::SP_MediaSeekForward, QStringLiteral("replayForward"),
                        tr("Nastepny strzal (strzalka w prawo)"));
    last = addButton(QStyle::SP_MediaSkipForward, QStringLiteral("replayLast"),
                     tr("Ostatni strzal (End)"));

    speed = new QComboBox(this);
    speed->setObjectName(QStringLiteral("replaySpeed"));
    speed->setToolTip(tr("Predkosc odtwarzania"));
    // Each entry carries its speed as item data, so the handlers below look speeds up by value and
    // the order of entries is free to change. Filling the box selects its first entry; the
    // connection to setSpeed() is made later, so that selection does not reach the timeline.
    speed->addItem(QStringLiteral("1x"), ReplayTimeline::Real);
    speed->addItem(QStringLiteral("4x"), ReplayTimeline::Times4);
    speed->addItem(QStringLiteral("16x"), ReplayTimeline::Times16);
    speed->addItem(tr("najszybciej"), ReplayTimeline::Fastest);
    speed->installEventFilter(this);
    layout->addWidget(speed);

    slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QStringLiteral("replaySlider"));
    slider->installEventFilter(this);
    layout->addWidget(slider, 1);

    position = new QLabel(this);
    position->setObjectName(QStringLiteral("replayPosition"));
    layout->addWidget(position);
    pause = new QLabel(this);
    pause->setObjectName(QStringLiteral("replayPause"));
    layout->addWidget(pause);
    open = addButton(QStyle::SP_DialogOpenButton, QStringLiteral("replayOpen"),
                     tr("Otworz inne nagranie (Ctrl+O)"));
    close = addButton(QStyle::SP_DialogCloseButton, QStringLiteral("replayClose"),
                      tr("Zamknij nagranie"));

    followReplaced();
    hide();

    // First and last are steps by the whole count, which is enough to reach either end from any
    // shot; this relies on step() stopping at the ends.
    connect(first, &QToolButton::clicked, timeline, [this] { timeline->step(-timeline->count()); });
    connect(back, &QToolButton::clicked, timeline, [this] { timeline->step(-1); });
    connect(forward, &QToolButton::clicked, timeline, [this] { timeline->step(1); });
    connect(last, &QToolButton::clicked, timeline, [this] { timeline->step(timeline->count()); });
    connect(play, &QToolButton::clicked, timeline,
            [this] { timeline->isPlaying() ? timeline->pause() : timeline->play(); });
    connect(open, &QToolButton::clicked, this, &ReplayBar::openRequested);
    connect(close, &QToolButton::clicked, this, &ReplayBar::closeRequested);
    connect(slider, &QSlider::valueChanged, timeline, &ReplayTimeline::seek);
    connect(speed, &QComboBox::currentIndexChanged, timeline, [this](int index) {
        timeline->setSpeed(ReplayTimeline::Speed(speed->itemData(index).toInt()));
    });
    connect(timeline, &ReplayTimeline::shotChanged, this, &ReplayBar::showShot);
    connect(timeline, &ReplayTimeline::playingChanged, this, &ReplayBar::showPlaying);
    // A choice in the box comes back here through the timeline. The box then already has that
    // index, so it reports no further change and the round ends.
    connect(timeline, &ReplayTimeline::speedChanged, speed, [this](ReplayTimeline::Speed chosen) {
        speed->setCurrentIndex(speed->findData(chosen));
    });
    speed->setCurrentIndex(speed->findData(timeline->speed()));
    showPlaying(false);
}

// The geometry is copied at the call, so a later move or resize of the replaced widget needs
// another call. A strip 20 high gives (20 - 30) / 2 = -5: the top rises by 5 and the height
// becomes 30, leaving 5 more on each side.
void ReplayBar::followReplaced()
{
    QRect strip = replaced->geometry();
    strip.adjust(0, (strip.height() - BarHeight) / 2, 0, 0);
    strip.setHeight(BarHeight);
    setGeometry(strip);
}

// Buttons line up in the order of the calls, so the layout must exist before the first one. The
// event filter lets the arrow keys work while the button has the focus.
QToolButton *ReplayBar::addButton(int icon, const QString &name, const QString &tip)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->installEventFilter(this);
    layout()->addWidget(button);
    return button;
}

// The controls are brought up to date before they appear. Exactly one of the two widgets is left
// unhidden.
void ReplayBar::setShown(bool shown)
{
    if (shown) {
        showShot();
        showPlaying(timeline->isPlaying());
    }
    replaced->setVisible(!shown);
    setVisible(shown);
}

void ReplayBar::showShot()
{
    const int count = timeline->count();
    {
        // Both calls below can change the slider's value, which would otherwise reach seek() as if
        // the user had dragged it.
        const QSignalBlocker blocker(slider);
        // Shots count from 1: five give 1 to 5, and none gives 0 to 0. The range goes first, since
        // setValue() clamps to it.
        slider->setRange(qMin(1, count), count);
        slider->setValue(timeline->shot());
    }
    for (QWidget *control : {static_cast<QWidget *>(first), static_cast<QWidget *>(back),
                             static_cast<QWidget *>(play), static_cast<QWidget *>(forward),
                             static_cast<QWidget *>(last), static_cast<QWidget *>(slider)})
        control->setEnabled(count > 0);
    position->setText(timeline->positionText());
    pause->setText(timeline->pauseText());
}

// The button shows what a click will do, not the present state: the pause icon while playing.
void ReplayBar::showPlaying(bool playing)
{
    play->setIcon(style()->standardIcon(playing ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    play->setToolTip(playing ? tr("Wstrzymaj") : tr("Odtworz"));
}

// Wherever the focus is in the bar, the arrows step and Home and End jump,
// rather than moving the focus or the slider by a page.
bool ReplayBar::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Arrows from the numeric keypad carry KeypadModifier and count as plain ones. With Ctrl,
        // Shift or Alt the key goes on to the focused control.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            switch (key->key()) {
            case Qt::Key_Left:
                timeline->step(-1);
                return true;
            case Qt::Key_Right:
                timeline->step(1);
                return true;
            case Qt::Key_Home:
                timeline->step(-timeline->count());
                return true;
            case Qt::Key_End:
                timeline->step(timeline->count());
                return true;
            default:
                break;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}
