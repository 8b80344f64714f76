// SPDX-License-Identifier: MIT
#include "scanoptions.h"

#include "boardlink.h"
#include "linkmessages.h"
#include "shotcontroller.h"

#include <QRegularExpression>

#include <cstdio>

namespace {

// Turns the command line into the settings that the rest of the program runs on. The constructor
// fills the parser with the options; parse() then checks what was typed and copies it into values,
// along one of two paths: a scan of a board, or the drawing of a recording when --from is given.
// Every reader returns false right after refuse() has printed one line, and the && chains stop
// there, so the user sees one complaint at a time. An option not given leaves the default in
// values; after a false return values may be half filled.
const char Description[] = QT_TRANSLATE_NOOP(
    "ScanOptions",
    "Skan z linii polecen: przemiatanie sektora albo pojedyncze strzaly pod jednym\n"
    "katem, zapisane jako nagranie CSV okna sonarpanel i, na zyczenie, jako obraz\n"
    "PNG taki, jaki zapisalby przycisk \"Zapisz\" po tych samych strzalach.\n"
    "\n"
    "Przyklady:\n"
    "  sonarscan --demo --csv - | grep -v '^#'\n"
    "  sonarscan --port /dev/ttyUSB0 --width 90 --csv room.csv --png room.png\n"
    "  sonarscan --port /dev/ttyUSB0 --shots 5 --angle 30 --csv -\n"
    "  sonarscan --from room.csv --grid --frames klatki\n"
    "\n"
    "Kod wyjscia: 0 kazdy strzal dostal pelna odpowiedz; 1 urzadzenia nie mozna\n"
    "otworzyc, plytka nie odpowiada na inicjacje albo urzadzenie zniknelo w trakcie;\n"
    "2 bledne polecenie albo nagranie --from; 3 niektore strzaly bez odpowiedzi (ich\n"
    "liczba na stderr); 4 nie mozna zapisac CSV albo PNG; 5 echo weszlo do strefy\n"
    "--zone (takze gdy niektore strzaly byly bez odpowiedzi); 130 przerwano Ctrl-C\n"
    "(143 SIGTERM, 129 SIGHUP); 141 czytajacy zamknal standardowe wyjscie\n"
    "(np. | head), bez komunikatu.\n"
    "Zebrane wiersze i obraz PNG zostaja zawsze, a serwo tam, gdzie bylo.");

} // namespace

// The option texts pass through tr() here, once, so a translator has to be installed before this
// object is built. One installed later changes the refusals but not the help.
ScanOptions::ScanOptions()
{
    // QT_TRANSLATE_NOOP only marks the text for the translation tools; the lookup happens in this
    // tr(). The context named there has to stay the class's own, or the help comes out
    // untranslated.
    parser.setApplicationDescription(tr(Description));
    parser.addHelpOption();
    parser.addVersionOption();
    addOptions();
}

void ScanOptions::addOptions()
{
    // An entry with a value name takes an argument; one without is a plain flag. No entry has a
    // default value, so value() of an option not given is empty, which the readers below rely on.
    // The names are repeated as plain strings in those readers: a new option that takes a value
    // also belongs in parse()'s list of options given once, and one that only concerns a board or
    // rows in readRecording()'s list.
    parser.addOptions({
        {"port", tr("Laczy sie z plytka na URZADZENIU, np. /dev/ttyUSB0."), tr("URZADZENIE")},
        {"demo", tr("Skanuje symulowana plytke z przykladowym pokojem.")},
        {"scene", tr("Z --demo: pokoj z PLIKU zamiast przykladowego (format sonarboard)."),
         tr("PLIK")},
        {"sweep",
         tr("Przemiatanie jak \"Seria\": od 90 stopni do konca sektora, do drugiego i z powrotem "
            "do 90, 2 x SZEROKOSC + 1 strzalow (domyslnie).")},
        {"width",
         tr("Szerokosc sektora w stopniach, 40..180 (domyslnie 180); z --sector tez rysowana."),
         tr("SZEROKOSC")},
        {"shots", tr("Zamiast przemiatania N strzalow pod katem --angle, jak N razy \"Jeden\"."),
         tr("N")},
        {"angle", tr("Kat serwa dla --shots, 0..180 (domyslnie 90, na wprost)."), tr("KAT")},
        {"interval",
         tr("Przerwa po wymianach kazdego strzalu, 0..60000 ms (domyslnie 20, jak okno)."),
         tr("MS")},
        {"pings",
         tr("Mierzy N razy w kazdym strzale, 1..9 (domyslnie 1); wiersz ma mediane kazdej strony, "
            "a w note wszystkie pary: \"pings L/P L/P -\", \"-\" bez odpowiedzi. Bez zadnej "
            "odpowiedzi strzal jest bez odpowiedzi."),
         tr("N")},
        {"csv",
         tr("Zapisuje nagranie CSV, wiersz po wierszu; \"-\" to standardowe wyjscie. Wiersze ida "
            "do "
            "nowego pliku obok PLIKU, ktory zastepuje PLIK na koncu skanu, takze po utracie "
            "urzadzenia i po Ctrl-C; przy bledzie zapisu PLIK zostaje nietkniety. Bez --csv i "
            "--png nagranie idzie na standardowe wyjscie, jak z --csv -."),
         tr("PLIK")},
        {"json",
         tr("Zapisuje strzaly jako JSON Lines, obiekt na wiersz, kazdy wyslany od razu; \"-\" to "
            "standardowe wyjscie. Pierwszy wiersz: urzadzenie, firmware, start i ustawienia; potem "
            "pola wiersza CSV o tych samych nazwach i jednostkach (puste jako null, note jako "
            "lista). Plik tak jak przy --csv."),
         tr("PLIK")},
        {"png",
         tr("Na koncu zapisuje obraz widoku jak \"Zapisz\" w oknie (bez .png w nazwie dopisuje "
            ".png). Folder PLIKU sprawdzany jest przed skanem. \"-\" jest odrzucany: obraz nie "
            "idzie na standardowe wyjscie."),
         tr("PLIK")},
        {"size",
         tr("Rozmiar obrazu --png i klatek --frames w pikselach, kazdy bok 1..4096 (domyslnie "
            "831x561, jak widok okna). Obraz jest dopasowany jak widok okna o innym rozmiarze: "
            "jedna skala w obu osiach, okregi zostaja okregami, a ich podpisy prawdziwe."),
         tr("SZERxWYS")},
        {"persistence",
         tr("Jak dlugo echa zostaja na obrazach --png i --frames, jak \"Poswiata ech:\" w oknie: "
            "cleared (domyslnie) do konca, 15s, 30s, 1min albo 3min blednac przez ten czas od "
            "swojego strzalu, off tylko echo ostatniego strzalu pod kazdym katem. Wiek liczy sie "
            "w czasie nagrania: obraz pokazuje echa takie, jakie byly po ostatnim strzale."),
         tr("KIEDY")},
        {"colours",
         tr("Kolor ech na obrazach, jak \"Kolor ech:\" w oknie: yellow (domyslnie, zolte z "
            "czerwonym obrysem), side wedlug strony, age wedlug wieku; side i age z legenda."),
         tr("KOLORY")},
        {"grid", tr("Rysuje siatke odleglosci, jak pole \"siatka:\".")},
        {"sector", tr("Rysuje sektor, jak pole \"widziany zakres kata\".")},
        {"no-filter",
         tr("Wylacza \"ograniczenie roznicy\": zostaja tez pomiary, ktorych lewy i prawy rozni 500 "
            "jednostek lub wiecej.")},
        {"quiet", tr("Bez linii postepu (pokazywanej tylko, gdy stderr jest terminalem).")},
        {"from",
         tr("Zamiast skanu rysuje nagranie z PLIKU tak, jak okno po \"Otworz nagranie...\"; "
            "bez plytki, z --png albo --frames."),
         tr("PLIK")},
        {"upto", tr("Z --from: rysuje nagranie tylko do strzalu N wlacznie."), tr("N")},
        {"ply",
         tr("Z --from: narysowane echa jako chmura punktow PLY (CloudCompare, MeshLab): x i y w "
            "metrach, z = 0, strona (0 obie, 1 lewy, 2 prawy) i numer strzalu (bez .ply w "
            "nazwie dopisuje .ply)."),
         tr("PLIK")},
        {"zone",
         tr("Strefa ochronna: kierunki od OD do DO w stopniach na skali serwa (90 na wprost, 0 w "
            "prawo, 180 w lewo; w dowolnej kolejnosci, przez 0 z kierunkiem ujemnym, np. -20:20) "
            "i odleglosci od BLISKO do DALEKO w mm od osi serwa; brzegi naleza do strefy. Kazde "
            "wejscie echa do strefy i kazde jej oproznienie to wiersz na stderr; gdy echo weszlo "
            "do strefy, kod wyjscia 5. Takze z --from."),
         tr("OD:DO:BLISKO:DALEKO")},
        {"frames",
         tr("Z --from: obraz po kazdym strzale w KATALOGU, 0001.png, 0002.png..., np. do filmu "
            "z ffmpeg; ponumerowane klatki wczesniejszego przebiegu najpierw usuwa."),
         tr("KATALOG")},
        {"temperature",
         tr("Temperatura powietrza w stopniach C, -50..70: odleglosci i polozenia (kolumny *_mm) z "
            "predkoscia dzwieku c = 331.3 * sqrt(1 + C / 273.15) m/s zamiast 340 m/s plytki; "
            "nagranie podaje jednostke w \"# unit\"."),
         tr("C")},
        {"servo-offset",
         tr("Serwo zamontowane obrocone o STOPNIE, -180..180: dodawane do kierunkow i polozen, nie "
            "do kata wysylanego do plytki."),
         tr("STOPNIE")},
        {"servo-reversed",
         tr("Serwo obraca sie w druga strone (glowica do gory nogami): obraz odbity wzgledem osi "
            "na wprost.")},
        {"trace",
         tr("Zapisuje slad linii do PLIKU (\"-\" to stderr): wiersz na kazda wyslana ramke i "
            "kazdy odebrany kawalek, z czasem w us od otwarcia portu, kierunkiem, bajtami i ocena "
            "calej ramki."),
         tr("PLIK")},
        {"boot-wait",
         tr("Plytke, ktora od otwarcia portu nie wyslala ani bajtu (jak plytka resetowana przy "
            "otwarciu), pyta ponownie przez MS ms od otwarcia, 0..60000 (domyslnie 2500); 0 to "
            "jedno zapytanie."),
         tr("MS")},
    });
}

bool ScanOptions::parse(const QStringList &arguments)
{
    // Unlike process(), parse() neither prints nor exits by itself. An unknown option or a missing
    // value comes back as false and is told through refuse() like any other mistake, and --help
    // and --version have to be asked for below.
    if (!parser.parse(arguments))
        return refuse(parser.errorText());
    // showHelp() and showVersion() end the program and do not return. Asking here, before the
    // checks on combinations, lets --help work without --port or --demo.
    if (parser.isSet("help"))
        parser.showHelp(0);
    if (parser.isSet("version"))
        parser.showVersion();
    // No option combination uses bare arguments. This also catches a value given to a flag: in
    // "--sweep 90" the 90 is left over as an argument and is refused instead of being ignored.
    if (!parser.positionalArguments().isEmpty())
        return refuse(tr("nieoczekiwany argument: %1").arg(parser.positionalArguments().first()));
    // These are the options that take a value. value() gives only the last one, so "--width 60
    // --width 90" would quietly drop the 60. Flags are left out: repeating one changes nothing.
    for (const char *name :
         {"port",         "scene",  "width",       "shots",     "angle", "interval",
          "pings",        "csv",    "json",        "png",       "from",  "upto",
          "ply",          "frames", "size",        "boot-wait", "trace", "temperature",
          "servo-offset", "zone",   "persistence", "colours"}) {
        if (parser.values(name).size() > 1)
            return refuse(tr("--%1 podano wiecej niz raz").arg(name));
    }
    values.grid = parser.isSet("grid");
    values.sector = parser.isSet("sector");
    // Stored the other way round from the option: the filter is on unless it is switched off.
    values.filter = !parser.isSet("no-filter");
    values.quiet = parser.isSet("quiet");
    // Read before the paths part, because a zone can be watched both during a scan and in a
    // recording.
    if (!readZone())
        return false;
    // The recording path ends here. readRecording() goes first, so that a scan option beside
    // --from is named as the conflict before any value is looked at. --width stays allowed, since
    // it also sets the drawn sector.
    if (parser.isSet("from"))
        return readRecording() && readNumber("width", 40, 180, &values.width) && readOutputs();
    // The reverse of readRecording()'s check. From here on a scan has no --frames, so the later
    // tests for "--png or --frames" come down to --png alone.
    for (const char *name : {"upto", "frames", "ply"}) {
        if (parser.isSet(name))
            return refuse(tr("--%1 dziala tylko z --from").arg(name));
    }
    // The device comes first, so a missing --port is told before a number out of range. The bound
    // for --pings is the shot controller's own constant, which keeps the two in step.
    return readDevice() && readShots() && readOutputs() &&
           readNumber("interval", 0, 60000, &values.intervalMs) &&
           readNumber("pings", 1, ShotController::MaxPingsPerShot, &values.pings) &&
           readNumber("boot-wait", 0, 60000, &values.bootWaitMs) && readCalibration();
}

bool ScanOptions::readCalibration()
{
    if (parser.isSet("temperature")) {
        // An empty optional means the text was no temperature within bounds. The test below asks
        // whether there is a value, not whether it differs from zero, so 0 degrees is accepted.
        const std::optional<double> celsius =
            Calibration::parseTemperature(parser.value("temperature"));
        // The typed text is cut to 40 characters and filled in last. Put in earlier, a "%1" typed
        // by the user would be taken for a place marker by the next arg().
        if (!celsius)
            return refuse(tr("--temperature przyjmuje liczbe od %1 do %2, nie \"%3\"")
                              .arg(Calibration::LowestTemperature)
                              .arg(Calibration::HighestTemperature)
                              .arg(parser.value("temperature").left(40)));
        values.calibration.setTemperature(celsius);
    }
    values.calibration.reversed = parser.isSet("servo-reversed");
    // The parser takes the argument after the option as its value even when it starts with a dash,
    // so "--servo-offset -30" arrives here as -30.
    return readNumber("servo-offset", -180, 180, &values.calibration.servoOffset);
}

bool ScanOptions::readZone()
{
    if (!parser.isSet("zone"))
        return true;
    // An empty result stands for a malformed or impossible zone. Without --zone the function has
    // already returned and values.zone stays unset, which is how the scan and asJson() know there
    // is none.
    values.zone = GuardZone::fromText(parser.value("zone"));
    if (!values.zone)
        return refuse(tr("--zone przyjmuje OD:DO:BLISKO:DALEKO: kierunki od -360 do 360 stopni, "
                         "rozne i najwyzej 360 od siebie, oraz 0 <= BLISKO < DALEKO <= %1 mm; "
                         "nie \"%2\"")
                          .arg(GuardZone::MaxRangeMm)
                          .arg(parser.value("zone").left(40)));
    return true;
}

bool ScanOptions::readDevice()
{
    // Exactly one of --port and --demo has to be given; the two checks below refuse both and
    // neither.
    values.demo = parser.isSet("demo");
    if (parser.isSet("port") && values.demo)
        return refuse(tr("--port i --demo wykluczaja sie"));
    if (!parser.isSet("port") && !values.demo)
        return refuse(tr("podaj --port URZADZENIE albo --demo"));
    // An unset shell variable, as in --port "$PORT", gives an option that is set but has an empty
    // value, so isSet() alone does not catch it.
    if (parser.isSet("port") && parser.value("port").isEmpty())
        return refuse(tr("--port wymaga nazwy urzadzenia"));
    if (parser.isSet("scene") && !values.demo)
        return refuse(tr("--scene dziala tylko z --demo"));
    // The address is checked as it was typed, before portNameFor() turns it into the name to open.
    if (BoardLink::addressProblem(parser.value("port")).found())
        return refuse(LinkMessages::addressProblem(parser.value("port")));
    if (parser.isSet("port"))
        values.device = BoardLink::portNameFor(parser.value("port"));
    values.sceneFile = parser.value("scene");
    return true;
}

bool ScanOptions::readShots()
{
    if (parser.isSet("sweep") && parser.isSet("shots"))
        return refuse(tr("--sweep i --shots wykluczaja sie"));
    if (parser.isSet("angle") && !parser.isSet("shots"))
        return refuse(tr("--angle dziala tylko z --shots"));
    // A sweep is what happens without --shots; --sweep only says so aloud. ScanController::start()
    // picks the kind of series by this flag.
    values.sweep = !parser.isSet("shots");
    // --width is read in both modes, because single shots can still be drawn with a sector. In a
    // sweep --angle was refused above, so its read leaves the default alone.
    return readNumber("width", 40, 180, &values.width) &&
           (values.sweep || readNumber("shots", 1, 1000000, &values.shots)) &&
           readNumber("angle", 0, 180, &values.angle);
}

bool ScanOptions::readOutputs()
{
    // Further on an empty file name means the output was not asked for:
    // ScanController::openOutputs() skips it. An empty value therefore has to be refused here, or
    // the output would go missing without a word.
    if (parser.isSet("csv") && parser.value("csv").isEmpty())
        return refuse(tr("--csv wymaga nazwy pliku albo -"));
    if (parser.isSet("json") && parser.value("json").isEmpty())
        return refuse(tr("--json wymaga nazwy pliku albo -"));
    // CSV rows and JSON objects mixed on one stream could be read as neither. One of them on
    // standard output and the other in a file is fine.
    if (parser.value("csv") == QLatin1String("-") && parser.value("json") == QLatin1String("-"))
        return refuse(tr("--csv - i --json - nie moga dzielic standardowego wyjscia"));
    if (parser.isSet("png") && parser.value("png").isEmpty())
        return refuse(tr("--png wymaga nazwy pliku"));
    // An image is no stream to mix with the rows: "-" would name a file "-.png".
    if (parser.value("png") == QLatin1String("-"))
        return refuse(tr("--png nie pisze na standardowe wyjscie; podaj nazwe pliku"));
    if (parser.isSet("trace") && parser.value("trace").isEmpty())
        return refuse(tr("--trace wymaga nazwy pliku albo -"));
    values.traceFile = parser.value("trace");
    values.csvFile = parser.value("csv");
    values.jsonFile = parser.value("json");
    values.pngFile = parser.value("png");
    // A trace does not count as a kept result in the test below: "--demo --trace t.txt" still
    // sends the CSV to standard output, while "--demo --json a.jsonl" does not.
    if (!readSize() || !readTrails())
        return false;
    // A scan that kept nothing would be for nothing.
    if (!parser.isSet("csv") && !parser.isSet("png") && !parser.isSet("json"))
        values.csvFile = QStringLiteral("-");
    return true;
}

// A recording drawn, not a scan: nothing that speaks to a board or writes rows.
bool ScanOptions::readRecording()
{
    // Each of these would have no effect on a drawn recording, so it is refused rather than
    // ignored.
    for (const char *name :
         {"port", "demo", "scene", "sweep", "shots", "angle", "interval", "pings", "csv", "json",
          "no-filter", "boot-wait", "trace", "temperature", "servo-offset", "servo-reversed"}) {
        if (parser.isSet(name))
            return refuse(tr("--from i --%1 wykluczaja sie").arg(name));
    }
    if (parser.value("from").isEmpty())
        return refuse(tr("--from wymaga nazwy pliku"));
    if (parser.isSet("frames") && parser.value("frames").isEmpty())
        return refuse(tr("--frames wymaga nazwy katalogu"));
    if (parser.isSet("ply") && parser.value("ply").isEmpty())
        return refuse(tr("--ply wymaga nazwy pliku"));
    // --zone is enough by itself, as its entries and exits are told and set the exit status
    // without any file being written.
    if (!parser.isSet("png") && !parser.isSet("frames") && !parser.isSet("ply") &&
        !parser.isSet("zone"))
        return refuse(tr("--from wymaga --png PLIK, --frames KATALOG, --ply PLIK albo --zone "
                         "OD:DO:BLISKO:DALEKO"));
    values.plyFile = parser.value("ply");
    values.fromFile = parser.value("from");
    values.framesDir = parser.value("frames");
    return readNumber("upto", 1, 100000000, &values.upto);
}

QJsonObject ScanSettings::asJson() const
{
    // ScanController hands this object to each output's header. The keys are what readers of the
    // file look up, so renaming one breaks them. QJsonObject keeps its keys sorted, so the order
    // here does not show.
    QJsonObject object{{QStringLiteral("width"), width},
                       {QStringLiteral("interval_ms"), intervalMs},
                       {QStringLiteral("pings"), pings},
                       {QStringLiteral("filter"), filter},
                       {QStringLiteral("boot_wait_ms"), bootWaitMs}};
    // Only the keys of the mode used are present: "--shots 5 --angle 30" gives shots 5 and
    // angle_deg 30 and no sweep key, while a sweep has neither of those two.
    if (sweep) {
        object.insert(QStringLiteral("sweep"), true);
    } else {
        object.insert(QStringLiteral("shots"), shots);
        object.insert(QStringLiteral("angle_deg"), angle);
    }
    if (zone)
        object.insert(QStringLiteral("zone"), zone->text());
    return object;
}

// WxH, each side a plain decimal number within bounds.
bool ScanOptions::readSize()
{
    if (!parser.isSet("size"))
        return true;
    if (!parser.isSet("png") && !parser.isSet("frames"))
        return refuse(tr("--size dziala tylko z --png albo --frames"));
    // Nine digits at most keep each side at or below 999999999, which fits an int, so toInt()
    // cannot overflow.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,9})[xX]([0-9]{1,9})$"));
    const QString value = parser.value("size");
    const QRegularExpressionMatch match = form.match(value);
    const int width = match.captured(1).toInt();
    const int height = match.captured(2).toInt();
    // Without a match the captured texts are empty and both sides read as 0, so testing hasMatch()
    // only now does no harm. "800x600" gives 800 and 600; "0x600" has the right form but fails the
    // lower bound.
    if (!match.hasMatch() || width < 1 || height < 1 || width > MaxPictureSide ||
        height > MaxPictureSide)
        return refuse(tr("--size przyjmuje SZERxWYS, kazdy bok od 1 do %1, nie \"%2\"")
                          .arg(MaxPictureSide)
                          .arg(value.left(40)));
    values.pictureSize = QSize(width, height);
    return true;
}

// Words as the settings store them; pictures only.
bool ScanOptions::readTrails()
{
    for (const char *name : {"persistence", "colours"}) {
        if (parser.isSet(name) && !parser.isSet("png") && !parser.isSet("frames"))
            return refuse(tr("--%1 dziala tylko z --png albo --frames").arg(name));
    }
    if (parser.isSet("persistence")) {
        const std::optional<Trails::Persistence> persistence =
            Trails::persistenceNamed(parser.value("persistence"));
        // The words in the message come from Trails itself. The help text in addOptions() spells
        // them out by hand and has to be changed along with them.
        if (!persistence)
            return refuse(tr("--persistence przyjmuje %1, nie \"%2\"")
                              .arg(Trails::persistenceNames().join(QLatin1String(", ")),
                                   parser.value("persistence").left(40)));
        values.trails.persistence = *persistence;
    }
    if (parser.isSet("colours")) {
        const std::optional<Trails::Colours> colours =
            Trails::coloursNamed(parser.value("colours"));
        if (!colours)
            return refuse(tr("--colours przyjmuje %1, nie \"%2\"")
                              .arg(Trails::coloursNames().join(QLatin1String(", ")),
                                   parser.value("colours").left(40)));
        values.trails.colours = *colours;
    }
    return true;
}

// An option not given keeps the default already in *value.
bool ScanOptions::readNumber(const QString &name, int least, int most, int *value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toInt() gives 0 both for "0" and for text that is no whole number, such as "1.5" or one too
    // big for an int; only ok tells them apart. On a refusal *value is left as it was.
    const int number = parser.value(name).toInt(&ok);
    if (!ok || number < least || number > most)
        return refuse(tr("--%1 przyjmuje liczbe od %2 do %3, nie \"%4\"")
                          .arg(name)
                          .arg(least)
                          .arg(most)
                          .arg(parser.value(name).left(40)));
    *value = number;
    return true;
}

bool ScanOptions::refuse(const QString &message)
{
    // Standard error, because standard output may be carrying the rows. The message is an argument
    // and not the format, so a percent sign typed by the user is printed as it stands.
    std::fprintf(stderr, "sonarscan: %s\n",
                 qPrintable(tr("%1 (zobacz sonarscan --help)").arg(message)));
    return false;
}
