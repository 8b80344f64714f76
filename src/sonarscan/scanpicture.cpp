// SPDX-License-Identifier: MIT
#include "scanpicture.h"

#include "echoposition.h"
#include "scanoptions.h"
#include "ui_mainwindow.h"

ScanPicture::ScanPicture(const ScanSettings &settings) : ui(std::make_unique<Ui::MainWindow>())
{
    ui->setupUi(&form);
    // Check box states as the window hands them to the view.
    rysowanie *view = ui->widget;
    view->ogranicz(settings.filter ? Qt::Checked : Qt::Unchecked);
    if (settings.grid)
        view->rysuj_siatke(Qt::Checked);
    view->ogranicz_obszar(settings.width);
    view->czy_ogranicz_obszar(settings.sector ? Qt::Checked : Qt::Unchecked);
    QObject::connect(view, &rysowanie::exportFailed, view, [this](const QString &fileName) {
        error = QStringLiteral("Nie mozna zapisac pliku %1").arg(fileName);
    });
}

ScanPicture::~ScanPicture() = default;

void ScanPicture::setAngle(int angle)
{
    ui->widget->setAngle(angle);
}

void ScanPicture::addMeasurement(int left, int right)
{
    if (bothHeard(left, right))
        ui->widget->setPoint(left, right);
}

bool ScanPicture::save(const QString &fileName)
{
    error.clear();
    ui->widget->exportPNG(fileName);
    return error.isEmpty();
}
