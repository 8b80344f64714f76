// SPDX-License-Identifier: MIT
#include "rysowanie.h"

#include <QPainter>
#include <QPalette>

rysowanie::rysowanie(QWidget *parent) : QWidget(parent)
{
    // Every paint, and every render into an image, starts from black.
    setPalette(QPalette(QColor(0, 0, 0)));
    setAutoFillBackground(true);
}

void rysowanie::setAngle(int degrees)
{
    scene.setServoAngle(degrees);
    update();
}

void rysowanie::setPoint(int lewy, int prawy)
{
    if (!scene.addEcho(lewy, prawy, differenceLimit != 0) || gathering)
        return;
    renderer.echoAdded(scene, size());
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
    renderer.echoesAdded(scene, size(), gatheredFrom);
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
        emit exportFailed(fileName);
}

// The toolkit has already filled the background black.
void rysowanie::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    renderer.paint(painter, scene, size(), font(), devicePixelRatio());
}
