// SPDX-License-Identifier: MIT
#ifndef RYSOWANIE_H
#define RYSOWANIE_H

#include <QImage>
#include <QList>
#include <QPoint>
#include <QString>
#include <QWidget>

// The sonar picture: beam direction, echo positions gathered so far, optional
// range rings and an optional sector. It knows nothing of the board or the
// window; the main window and the option widgets drive it through its slots,
// and it tells only whether an export could be written.
class rysowanie : public QWidget
{
    Q_OBJECT

public:
    explicit rysowanie(QWidget *parent = nullptr);

    // Echo positions in view pixels, each in the beam's frame at the time of
    // its measurement, with the rotation (90 - servo angle) at the same index.
    const QList<QPoint> &storedPoints() const { return points; }
    const QList<int> &storedAngles() const { return pointAngles; }

    const QList<int> &storedGridDiameters() const { return gridDiameters; }
    int currentBeamAngle() const { return beamAngle; }
    int currentDifferenceLimit() const { return differenceLimit; }
    int currentAreaLimit() const { return areaLimit; }
    bool isAreaLimitEnabled() const { return areaLimitEnabled; }

    // Between these, setPoint only stores: the markers are drawn once, all
    // together, by the next paint, instead of one painter per point.
    void beginPoints();
    void endPoints();

public slots:
    void setAngle(int degrees);
    void setPoint(int lewy, int prawy);
    void wyczysc();
    void ogranicz(int stan);
    void ogranicz_obszar(int stan);
    void czy_ogranicz_obszar(int stan);
    void rysuj_siatke(int stan);
    void exportPNG(QString fileName);

signals:
    // The image could not be written to fileName, the name as finally used.
    void exportFailed(const QString &fileName);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPoint origin() const;
    void drawRings(QPainter &painter) const;
    void drawSector(QPainter &painter) const;
    void drawHead(QPainter &painter) const;
    bool pointLayerFits() const;
    QImage markerLayer(qreal dpr) const;
    QList<qsizetype> latestDistinctMarkers() const;
    void drawMarkers(QImage &layer, const QList<qsizetype> &which) const;

    int beamAngle = 0; // servo angle - 90
    QList<QPoint> points;
    QList<int> pointAngles;
    QList<int> gridDiameters;
    int differenceLimit = 2; // check state; non-zero enables the left/right test
    int areaLimit = 180;     // sector width in degrees
    bool areaLimitEnabled = false;
    bool gathering = false; // between beginPoints() and endPoints()
    // Every marker drawn once, so that a paint costs the same however many
    // echoes have gathered; transparent elsewhere.
    QImage pointLayer;
};

#endif // RYSOWANIE_H
