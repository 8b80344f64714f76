// SPDX-License-Identifier: MIT
#include "rysowanie.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QWheelEvent>

#include <cmath>

rysowanie::rysowanie(QWidget *parent) : QWidget(parent)
{
    // Every paint, and every render into an image, starts from black.
    setPalette(QPalette(QColor(0, 0, 0)));
    setAutoFillBackground(true);
    // A click gives the keyboard to the view, for "0"; tabbing passes it by.
    setFocusPolicy(Qt::ClickFocus);
}

ViewTransform rysowanie::viewTransform() const
{
    return place.resized(size());
}

void rysowanie::setViewTransform(const ViewTransform &view)
{
    if (view == viewTransform())
        return;
    place = view;
    update();
    emit viewTransformChanged();
}

void rysowanie::showWholeRange()
{
    setViewTransform(ViewTransform(size()));
}

void rysowanie::setAngle(int degrees)
{
    scene.setServoAngle(degrees);
    update();
}

void rysowanie::setCalibration(const Calibration &calibration)
{
    scene.setCalibration(calibration);
    update();
}

void rysowanie::setPoint(int lewy, int prawy)
{
    if (!scene.addEcho(lewy, prawy, differenceLimit != 0) || gathering)
        return;
    renderer.echoAdded(scene, viewTransform());
    update();
}

void rysowanie::beginPoints()
{
    gathering = true;
    gatheredFrom = scene.points.size();
}

void rysowanie::endPoints()
{
    gathering = false;
    renderer.echoesAdded(scene, viewTransform(), gatheredFrom);
    update();
}

void rysowanie::keepFirstPoints(qsizetype count)
{
    if (count < 0 || count >= scene.points.size())
        return;
    scene.points.resize(count);
    scene.pointAngles.resize(count);
    // The markers dropped may have covered others.
    renderer.echoesReplaced();
    update();
}

void rysowanie::wyczysc()
{
    scene.clearEchoes();
    renderer.echoesCleared();
    update();
}

// Read by the next setPoint only, so nothing to repaint.
void rysowanie::ogranicz(int stan)
{
    differenceLimit = stan;
}

void rysowanie::ogranicz_obszar(int stan)
{
    scene.areaLimit = stan;
    update();
}

void rysowanie::czy_ogranicz_obszar(int stan)
{
    scene.areaLimitEnabled = stan != 0;
    update();
}

// Appends without clearing first, as the check box only ever alternates.
void rysowanie::rysuj_siatke(int stan)
{
    if (stan == 0)
        scene.gridDiameters.clear();
    else
        scene.gridDiameters.append(SonarScene::grid());
    update();
}

void rysowanie::exportPNG(QString fileName)
{
    QImage image(size(), QImage::Format_ARGB32);
    fileName = pngFileName(fileName);
    // The automatic background fill paints every pixel, so the uninitialised
    // image needs no clearing.
    render(&image, QPoint(), QRegion(), DrawWindowBackground | DrawChildren);
    QString reason;
    if (!writePng(image, fileName, &reason))
        emit exportFailed(fileName, reason);
}

// The toolkit has already filled the background black.
void rysowanie::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    renderer.paint(painter, scene, viewTransform(), font(), devicePixelRatio());
}

// One notch of the wheel zooms by a quarter, about the point under the cursor.
void rysowanie::wheelEvent(QWheelEvent *event)
{
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) {
        event->ignore();
        return;
    }
    setViewTransform(viewTransform().zoomedAbout(event->position(), std::pow(1.25, notches)));
}

void rysowanie::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    dragFrom = event->position();
    dragging = true;
    setCursor(Qt::ClosedHandCursor);
}

void rysowanie::mouseMoveEvent(QMouseEvent *event)
{
    if (!dragging) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPointF to = event->position();
    setViewTransform(viewTransform().pannedBy(to - dragFrom));
    dragFrom = to;
}

void rysowanie::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !dragging) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    dragging = false;
    unsetCursor();
}

void rysowanie::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        showWholeRange();
    else
        QWidget::mouseDoubleClickEvent(event);
}

void rysowanie::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_0 && !(event->modifiers() & ~Qt::KeypadModifier))
        showWholeRange();
    else
        QWidget::keyPressEvent(event);
}
