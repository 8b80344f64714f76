<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>AddressActions</name>
    <message>
        <source>Polacz z adresem</source>
        <translation>Connect to address</translation>
    </message>
    <message>
        <source>Adres plytki w sieci: tcp://HOST:PORT albo rfc2217://HOST:PORT</source>
        <translation>Address of the board on the network: tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>%1: to nie adres tcp://HOST:PORT ani rfc2217://HOST:PORT</source>
        <translation>%1: not a tcp://HOST:PORT or rfc2217://HOST:PORT address</translation>
    </message>
    <message>
        <source>Powod: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc portu</source>
        <translation>Cannot open the port</translation>
    </message>
</context>
<context>
    <name>Application</name>
    <message>
        <source>Otwiera URZADZENIE po starcie, tak jak wybor z listy portow.</source>
        <translation>Opens DEVICE at start, as if chosen in the port list.</translation>
    </message>
    <message>
        <source>URZADZENIE</source>
        <translation>DEVICE</translation>
    </message>
    <message>
        <source>Uruchamia symulowana plytke z przykladowym pokojem i laczy sie z nia.</source>
        <translation>Starts the emulated board with its demo room and connects to it.</translation>
    </message>
    <message>
        <source>Otwiera nagranie PLIK po starcie.</source>
        <translation>Opens the recording FILE at start.</translation>
    </message>
    <message>
        <source>PLIK</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Zapisuje nagrania w folderze FOLDER (domyslnie Dokumenty/sonarpanel).</source>
        <translation>Records into FOLDER (default Documents/sonarpanel).</translation>
    </message>
    <message>
        <source>FOLDER</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>Nie zapisuje nagran.</source>
        <translation>Records nothing.</translation>
    </message>
    <message>
        <source>Plytke, ktora od otwarcia portu nie wyslala ani bajtu (jak plytka resetowana przy otwarciu), pyta ponownie przez MS ms od otwarcia, 0..60000 (domyslnie 2500); 0 to jedno zapytanie.</source>
        <translation>Greets a board that has sent no byte since its port opened (as one reset by the open) again for MS ms from the open, 0..60000 (default 2500); 0 greets it once.</translation>
    </message>
    <message>
        <source>MS</source>
        <translation>MS</translation>
    </message>
    <message>
        <source>Zapisuje slad linii do PLIKU (&quot;-&quot; to stderr): wiersz na kazda wyslana ramke i kazdy odebrany kawalek.</source>
        <translation>Writes a trace of the line into FILE (&quot;-&quot; is stderr): a line for every frame written and every chunk read.</translation>
    </message>
    <message>
        <source>Obsluga skanujacego dalmierza ultradzwiekowego.</source>
        <translation>Operates a scanning ultrasonic range finder.</translation>
    </message>
    <message>
        <source>Istniejacy plik nagrania, jak --open PLIK.</source>
        <translation>An existing recording, as --open FILE.</translation>
    </message>
    <message>
        <source>[PLIK]</source>
        <translation>[FILE]</translation>
    </message>
    <message>
        <source>nie mozna zapisac sladu %1</source>
        <translation>cannot write the trace %1</translation>
    </message>
    <message>
        <source>nieoczekiwany argument: %1</source>
        <translation>unexpected argument: %1</translation>
    </message>
    <message>
        <source>--port podano wiecej niz raz</source>
        <translation>--port given more than once</translation>
    </message>
    <message>
        <source>--port wymaga nazwy urzadzenia</source>
        <translation>--port needs a device name</translation>
    </message>
    <message>
        <source>--port i --demo wykluczaja sie</source>
        <translation>--port and --demo exclude each other</translation>
    </message>
    <message>
        <source>--%1 podano wiecej niz raz</source>
        <translation>--%1 given more than once</translation>
    </message>
    <message>
        <source>--%1 wymaga nazwy</source>
        <translation>--%1 needs a name</translation>
    </message>
    <message>
        <source>--boot-wait podano wiecej niz raz</source>
        <translation>--boot-wait given more than once</translation>
    </message>
    <message>
        <source>--boot-wait przyjmuje liczbe od 0 do 60000, nie &quot;%1&quot;</source>
        <translation>--boot-wait takes a number from 0 to 60000, not &quot;%1&quot;</translation>
    </message>
    <message>
        <source>symulowana plytka: %1</source>
        <translation>emulated board: %1</translation>
    </message>
    <message>
        <source>Symulowana plytka (--demo)</source>
        <translation>Emulated board (--demo)</translation>
    </message>
    <message>
        <source>nie ma takiego pliku: %1</source>
        <translation>no such file: %1</translation>
    </message>
    <message>
        <source>Temperatura powietrza w stopniach C, -50..70: odleglosci i polozenia z predkoscia dzwieku c = 331.3 * sqrt(1 + C / 273.15) m/s zamiast 340 m/s plytki.</source>
        <translation>Air temperature in degrees C, -50..70: distances and positions with the speed of sound c = 331.3 * sqrt(1 + C / 273.15) m/s instead of the board&apos;s 340 m/s.</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Serwo zamontowane obrocone o STOPNIE, -180..180: dodawane do kierunkow i polozen, nie do kata wysylanego do plytki (zapamietywane).</source>
        <translation>Servo mounted turned by DEGREES, -180..180: added to bearings and positions, not to the angle sent to the board (remembered).</translation>
    </message>
    <message>
        <source>STOPNIE</source>
        <translation>DEGREES</translation>
    </message>
    <message>
        <source>Serwo obraca sie w druga strone (glowica do gory nogami): obraz odbity wzgledem osi na wprost (zapamietywane).</source>
        <translation>The servo turns the other way (head upside down): the picture mirrored about straight ahead (remembered).</translation>
    </message>
    <message>
        <source>--temperature przyjmuje liczbe od %1 do %2, nie &quot;%3&quot;</source>
        <translation>--temperature takes a number from %1 to %2, not &quot;%3&quot;</translation>
    </message>
    <message>
        <source>--servo-offset przyjmuje liczbe od -180 do 180, nie &quot;%1&quot;</source>
        <translation>--servo-offset takes a number from -180 to 180, not &quot;%1&quot;</translation>
    </message>
</context>
<context>
    <name>CalibrationActions</name>
    <message>
        <source>Temperatura powietrza w stopniach C (puste: bez poprawki):</source>
        <translation>Air temperature in degrees C (empty: no correction):</translation>
    </message>
    <message>
        <source>Temperatura powietrza: &quot;%1&quot; nie jest liczba od %2 do %3</source>
        <translation>Air temperature: &quot;%1&quot; is not a number from %2 to %3</translation>
    </message>
    <message>
        <source>Przesuniecie serwa w stopniach, -180..180:</source>
        <translation>Servo offset in degrees, -180..180:</translation>
    </message>
    <message>
        <source>Przesuniecie serwa: &quot;%1&quot; nie jest liczba od -180 do 180</source>
        <translation>Servo offset: &quot;%1&quot; is not a number from -180 to 180</translation>
    </message>
    <message>
        <source>Pomiar</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Bez temperatury powietrza: jednostka plytki, 0.085 mm</source>
        <translation>No air temperature: the board&apos;s unit, 0.085 mm</translation>
    </message>
    <message>
        <source>Temperatura powietrza %1: dzwiek %2 m/s, jednostka %3 mm</source>
        <translation>Air temperature %1: sound %2 m/s, unit %3 mm</translation>
    </message>
    <message>
        <source>Przesuniecie serwa: %1 stopni</source>
        <translation>Servo offset: %1 degrees</translation>
    </message>
    <message>
        <source>Serwo odwrocone: obraz odbity wzgledem osi na wprost</source>
        <translation>Servo reversed: the picture mirrored about straight ahead</translation>
    </message>
    <message>
        <source>Serwo nieodwrocone</source>
        <translation>Servo not reversed</translation>
    </message>
</context>
<context>
    <name>CursorReadout</name>
    <message>
        <source>%1°, %2 mm od osi (x %3, y %4 mm)</source>
        <translation>%1°, %2 mm from the axis (x %3, y %4 mm)</translation>
    </message>
    <message>
        <source>Miarka: %1 mm, kierunek %2°</source>
        <translation>Ruler: %1 mm, bearing %2°</translation>
    </message>
    <message>
        <source>Lewy</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Prawy</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>oba</source>
        <translation>both</translation>
    </message>
    <message>
        <source>echo strzalu %1: %2, %3, %4/%5, x %6, y %7 mm</source>
        <translation>echo of shot %1: %2, %3, %4/%5, x %6, y %7 mm</translation>
    </message>
</context>
<context>
    <name>DisplayCheck</name>
    <message>
        <source>brak ekranu, na ktorym mozna otworzyc okno (X11 lub Wayland); sonarscan skanuje bez ekranu</source>
        <translation>no display to open the window on (X11 or Wayland); sonarscan scans without one</translation>
    </message>
</context>
<context>
    <name>FirstRunHint</name>
    <message>
        <source>Wybierz port plytki z listy portow
albo &quot;%1&quot;, aby wyprobowac program bez plytki</source>
        <translation>Choose the board&apos;s port in the port list
or &quot;%1&quot; to try the program without a board</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>MainWindow</source>
        <translation>MainWindow</translation>
    </message>
    <message>
        <source>Polacz</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Odlacz</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Stop (Esc)</source>
        <translation>Stop (Esc)</translation>
    </message>
    <message>
        <source>Esc</source>
        <translation>Esc</translation>
    </message>
    <message>
        <source>Wyczysc</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Wyczysc (Ctrl+L)</source>
        <translation>Clear (Ctrl+L)</translation>
    </message>
    <message>
        <source>Ctrl+L</source>
        <translation>Ctrl+L</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Zapisz (Ctrl+S)</source>
        <translation>Save (Ctrl+S)</translation>
    </message>
    <message>
        <source>Ctrl+S</source>
        <translation>Ctrl+S</translation>
    </message>
    <message>
        <source>Otworz nagranie...</source>
        <translation>Open Recording...</translation>
    </message>
    <message>
        <source>Otworz nagranie (Ctrl+O)</source>
        <translation>Open a recording (Ctrl+O)</translation>
    </message>
    <message>
        <source>Ctrl+O</source>
        <translation>Ctrl+O</translation>
    </message>
    <message>
        <source>Zapisz nagranie jako...</source>
        <translation>Save Recording As...</translation>
    </message>
    <message>
        <source>Otworz folder nagran</source>
        <translation>Open Recordings Folder</translation>
    </message>
    <message>
        <source>Zapisz obraz...</source>
        <translation>Save Image...</translation>
    </message>
    <message>
        <source>Zakoncz</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Zakoncz (Ctrl+Q)</source>
        <translation>Quit (Ctrl+Q)</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>3</source>
        <translation>3</translation>
    </message>
    <message>
        <source>5</source>
        <translation>5</translation>
    </message>
    <message>
        <source>9</source>
        <translation>9</translation>
    </message>
    <message>
        <source>Wyniki pomiarow</source>
        <translation>Measurements</translation>
    </message>
    <message>
        <source>Pomiar</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Seria (F5)</source>
        <translation>Sweep (F5)</translation>
    </message>
    <message>
        <source>Seria</source>
        <translation>Sweep</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>Jeden (Spacja)</source>
        <translation>Single (Space)</translation>
    </message>
    <message>
        <source>Jeden</source>
        <translation>Single</translation>
    </message>
    <message>
        <source>Kat serwa:</source>
        <translation>Servo:</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Prawy</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>Lewy</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>Wybierz port</source>
        <translation>Choose port</translation>
    </message>
    <message>
        <source>/dev/ttyS0</source>
        <translation>/dev/ttyS0</translation>
    </message>
    <message>
        <source>/dev/ttyS1</source>
        <translation>/dev/ttyS1</translation>
    </message>
    <message>
        <source>/dev/ttyS2</source>
        <translation>/dev/ttyS2</translation>
    </message>
    <message>
        <source>/dev/ttyUSB0</source>
        <translation>/dev/ttyUSB0</translation>
    </message>
    <message>
        <source>/dev/ttyUSB1</source>
        <translation>/dev/ttyUSB1</translation>
    </message>
    <message>
        <source>Opcje</source>
        <translation>Options</translation>
    </message>
    <message>
        <source>ograniczenie różnicy</source>
        <translation>difference limit</translation>
    </message>
    <message>
        <source>siatka:</source>
        <translation>grid:</translation>
    </message>
    <message>
        <source>widziany zakres kata</source>
        <translation>show the sector</translation>
    </message>
    <message>
        <source>Plik</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Pingi na strzal:</source>
        <translation>Pings per shot:</translation>
    </message>
    <message>
        <source>toolBar</source>
        <translation>toolBar</translation>
    </message>
    <message>
        <source>Prawy: %3.1f cm</source>
        <translation>Right: %3.1f cm</translation>
    </message>
    <message>
        <source>Prawy: poza zakresem!</source>
        <translation>Right: out of range!</translation>
    </message>
    <message>
        <source>Prawy: %1.2f m</source>
        <translation>Right: %1.2f m</translation>
    </message>
    <message>
        <source>Lewy: %3.1f cm</source>
        <translation>Left: %3.1f cm</translation>
    </message>
    <message>
        <source>Lewy: poza zakresem!</source>
        <translation>Left: out of range!</translation>
    </message>
    <message>
        <source>Lewy: %1.2f m</source>
        <translation>Left: %1.2f m</translation>
    </message>
    <message>
        <source>Temperatura powietrza...</source>
        <translation>Air temperature...</translation>
    </message>
    <message>
        <source>Przesuniecie serwa...</source>
        <translation>Servo offset...</translation>
    </message>
    <message>
        <source>Serwo odwrocone</source>
        <translation>Servo reversed</translation>
    </message>
    <message>
        <source>Polacz z adresem...</source>
        <translation>Connect to address...</translation>
    </message>
    <message>
        <source>Polacz z plytka w sieci: tcp://HOST:PORT albo rfc2217://HOST:PORT</source>
        <translation>Connect to a board on the network: tcp://HOST:PORT or rfc2217://HOST:PORT</translation>
    </message>
</context>
<context>
    <name>MainWindowImpl</name>
    <message>
        <source>Save File</source>
        <translation>Save File</translation>
    </message>
    <message>
        <source>Portable Network Graphics (PNG) (*.png)</source>
        <translation>Portable Network Graphics (PNG) (*.png)</translation>
    </message>
    <message>
        <source>Plytka wypelnia odpowiedzi na pomiar: od teraz sa sprawdzane</source>
        <translation>The board fills its measurement replies: from now on they are checked</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc portu</source>
        <translation>Cannot open the port</translation>
    </message>
    <message>
        <source>Urzadzenie odlaczone</source>
        <translation>Device disconnected</translation>
    </message>
    <message>
        <source>Port otwarty</source>
        <translation>Port open</translation>
    </message>
    <message>
        <source>Podlacz urzadzenie</source>
        <translation>Connect the device</translation>
    </message>
    <message>
        <source>Nie mozna zamknac portu</source>
        <translation>Cannot close the port</translation>
    </message>
    <message>
        <source>Port zamkniety</source>
        <translation>Port closed</translation>
    </message>
    <message>
        <source>Inicjacja powiodla sie, wersja oprogramowania: %1</source>
        <translation>Handshake done, firmware version: %1</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku</source>
        <translation>Cannot save the file</translation>
    </message>
    <message>
        <source>Nie mozna zapisac nagrania: %1</source>
        <translation>Cannot write the recording: %1</translation>
    </message>
    <message>
        <source>Nie mozna zapisac nagrania</source>
        <translation>Cannot write the recording</translation>
    </message>
    <message>
        <source>Nie mozna uruchomic symulowanej plytki</source>
        <translation>Cannot start the emulated board</translation>
    </message>
    <message>
        <source>Nie wybrano portu: wybierz go z listy portow</source>
        <translation>No port chosen: choose one in the port list</translation>
    </message>
    <message>
        <source>Nie wybrano portu</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>Najpierw wybierz port</source>
        <translation>Choose a port first</translation>
    </message>
    <message>
        <source>Nagrywanie do %1</source>
        <translation>Recording to %1</translation>
    </message>
</context>
<context>
    <name>OpenProgress</name>
    <message>
        <source>Otwieranie nagrania...</source>
        <translation>Opening the recording...</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Otwieranie nagrania</source>
        <translation>Opening a recording</translation>
    </message>
    <message>
        <source>Rysowanie nagrania...</source>
        <translation>Drawing the recording...</translation>
    </message>
</context>
<context>
    <name>PortList</name>
    <message>
        <source>brak</source>
        <translation>none</translation>
    </message>
    <message>
        <source>Symulowana plytka z przykladowym pokojem, jak --demo</source>
        <translation>Emulated board with the demo room, as --demo</translation>
    </message>
    <message>
        <source>demo (symulowana plytka)</source>
        <translation>demo (emulated)</translation>
    </message>
    <message>
        <source>Opis: %1
Producent: %2
Numer seryjny: %3</source>
        <translation>Description: %1
Manufacturer: %2
Serial number: %3</translation>
    </message>
    <message>
        <source>Brak urzadzenia %1 w tym komputerze</source>
        <translation>This computer has no device %1</translation>
    </message>
</context>
<context>
    <name>RecentRecordings</name>
    <message>
        <source>Ostatnie nagrania</source>
        <translation>Recent recordings</translation>
    </message>
</context>
<context>
    <name>RecordingActions</name>
    <message>
        <source>Otworz nagranie</source>
        <translation>Open Recording</translation>
    </message>
    <message>
        <source>Nagrania (*.csv)</source>
        <translation>Recordings (*.csv)</translation>
    </message>
    <message>
        <source>Otwieranie nagrania przerwane</source>
        <translation>Opening the recording cancelled</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc nagrania</source>
        <translation>Cannot open the recording</translation>
    </message>
    <message>
        <source>Nie ma jeszcze pomiarow</source>
        <translation>No measurements yet</translation>
    </message>
    <message>
        <source>Zapisz nagranie jako</source>
        <translation>Save Recording As</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku</source>
        <translation>Cannot save the file</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc folderu %1</source>
        <translation>Cannot open the folder %1</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc folderu nagran</source>
        <translation>Cannot open the recordings folder</translation>
    </message>
</context>
<context>
    <name>ReplayBar</name>
    <message>
        <source>Pierwszy strzal (Home)</source>
        <translation>First shot (Home)</translation>
    </message>
    <message>
        <source>Poprzedni strzal (strzalka w lewo)</source>
        <translation>Previous shot (Left arrow)</translation>
    </message>
    <message>
        <source>Nastepny strzal (strzalka w prawo)</source>
        <translation>Next shot (Right arrow)</translation>
    </message>
    <message>
        <source>Ostatni strzal (End)</source>
        <translation>Last shot (End)</translation>
    </message>
    <message>
        <source>Predkosc odtwarzania</source>
        <translation>Replay speed</translation>
    </message>
    <message>
        <source>najszybciej</source>
        <translation>fastest</translation>
    </message>
    <message>
        <source>Zamknij nagranie</source>
        <translation>Close the recording</translation>
    </message>
    <message>
        <source>Wstrzymaj</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Odtworz</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>Otworz inne nagranie (Ctrl+O)</source>
        <translation>Open another recording (Ctrl+O)</translation>
    </message>
</context>
<context>
    <name>StatusReadout</name>
    <message>
        <source>Serwo: %1°</source>
        <translation>Servo: %1°</translation>
    </message>
    <message>
        <source>Seria: %1 %</source>
        <translation>Sweep: %1 %</translation>
    </message>
    <message>
        <source>, zostalo %1 s</source>
        <translation>, %1 s left</translation>
    </message>
    <message>
        <source> (%1 %2 na krok)</source>
        <translation> (%1 %2 per step)</translation>
    </message>
    <message>
        <source>pomiary</source>
        <translation>measurements</translation>
    </message>
    <message>
        <source>pomiarow</source>
        <translation>measurements</translation>
    </message>
</context>
</TS>
