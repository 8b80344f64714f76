// SPDX-License-Identifier: MIT
#include "application.h"
#include "displaycheck.h"
#include "runtimefolderwarning.h"
#include "translations.h"

#include <QApplication>
#include <QTranslator>

#include <memory>

namespace {

// For as long as the application object lives; before any text is made.
std::vector<std::unique_ptr<QTranslator>> installTranslations()
{
    std::vector<std::unique_ptr<QTranslator>> translators = Translations::load();
    for (const auto &translator : translators)
        QCoreApplication::installTranslator(translator.get());
    return translators;
}

} // namespace

int main(int argc, char **argv)
{
    QString noDisplay;
    {
        // --help, --version and a usage error need no display, but speak the
        // user's language, which needs an application object.
        int earlyArgc = argc;
        QCoreApplication early(earlyArgc, argv);
        const auto translators = installTranslations();
        if (const std::optional<int> status = Application::endBeforeDisplay(argc, argv))
            return *status;
        noDisplay = DisplayCheck::noDisplayMessage();
    }
    dropRuntimeFolderWarning();
    std::unique_ptr<QApplication> app;
    {
        const DisplayCheck displayCheck(noDisplay);
        app = std::make_unique<QApplication>(argc, argv);
    }
    const auto translators = installTranslations();
    Application application;
    if (!application.start(QApplication::arguments()))
        return application.exitCode();
    return app->exec();
}
