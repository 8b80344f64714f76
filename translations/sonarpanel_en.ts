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
    <name>CsvOutput</name>
    <message>
        <source>; wiersze sa w </source>
        <translation>; the rows are in </translation>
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
    <name>GuardZoneActions</name>
    <message>
        <source>Bez strefy ochronnej</source>
        <translation>No guard zone</translation>
    </message>
</context>
<context>
    <name>LinkMessages</name>
    <message>
        <source>Powod: przerwano</source>
        <translation>Reason: interrupted</translation>
    </message>
    <message>
        <source>Powod: plytka nie wyslala ani jednego bajtu w ciagu %1 ms od otwarcia portu</source>
        <translation>Reason: the board sent not a single byte within %1 ms of the port opening</translation>
    </message>
    <message>
        <source>Powod: port nie jest otwarty</source>
        <translation>Reason: the port is not open</translation>
    </message>
    <message>
        <source>Powod: odpowiedz przyszla po czasie (po %1 ms); bajty czekaly dopiero przy nastepnym zapytaniu (%2)</source>
        <translation>Reason: the reply came too late (after %1 ms); the bytes were waiting only at the next request (%2)</translation>
    </message>
    <message>
        <source>Powod: plytka nie wyslala ani jednego bajtu</source>
        <translation>Reason: the board sent not a single byte</translation>
    </message>
    <message>
        <source>Powod: odebrano %1 z 7 bajtow odpowiedzi</source>
        <translation>Reason: received %1 of the 7 bytes of a reply</translation>
    </message>
    <message>
        <source>Powod: zla suma kontrolna przy kazdej z %1 prob</source>
        <translation>Reason: a wrong checksum on each of %1 tries</translation>
    </message>
    <message>
        <source>Powod: plytka prosila o powtorzenie (ST_RETRY) przy kazdej z %1 prob</source>
        <translation>Reason: the board asked to send again (ST_RETRY) on each of %1 tries</translation>
    </message>
    <message>
        <source>Powod: plytka prosila o powtorzenie (ST_RETRY)</source>
        <translation>Reason: the board asked to send again (ST_RETRY)</translation>
    </message>
    <message>
        <source>Powod: zla suma kontrolna</source>
        <translation>Reason: a wrong checksum</translation>
    </message>
    <message>
        <source>Powod: nieoczekiwany status %1 zamiast %2</source>
        <translation>Reason: unexpected status %1 instead of %2</translation>
    </message>
    <message>
        <source>Powod: poprawna odpowiedz dopiero na %1. zapytanie (liczy sie najwyzej %2.)</source>
        <translation>Reason: a good reply only to request %1 (at most request %2 counts)</translation>
    </message>
    <message>
        <source>Powod: %1 jest uzywane przez inny program (PID %2)</source>
        <translation>Reason: %1 is in use by another program (PID %2)</translation>
    </message>
    <message>
        <source>Powod: %1 jest uzywane przez inny program</source>
        <translation>Reason: %1 is in use by another program</translation>
    </message>
    <message>
        <source>Powod: %1: %2</source>
        <translation>Reason: %1: %2</translation>
    </message>
    <message>
        <source>Dodaj uzytkownika do grupy %1 (sudo usermod -aG %1 $USER) i zaloguj sie ponownie</source>
        <translation>Add the user to the group %1 (sudo usermod -aG %1 $USER) and log in again</translation>
    </message>
    <message>
        <source>nie wyslano danych</source>
        <translation>no data sent</translation>
    </message>
    <message>
        <source>Nie mozna zapisac sladu %1</source>
        <translation>Cannot write the trace %1</translation>
    </message>
    <message>
        <source>Powod: %1</source>
        <translation>Reason: %1</translation>
    </message>
    <message>
        <source>%1: nieznany rodzaj adresu %2:// (tcp:// albo rfc2217://)</source>
        <translation>%1: unknown kind of address %2:// (tcp:// or rfc2217://)</translation>
    </message>
    <message>
        <source>%1: brak ] po adresie IPv6</source>
        <translation>%1: no ] after the IPv6 address</translation>
    </message>
    <message>
        <source>%1: %2 nie jest adresem IPv6</source>
        <translation>%1: %2 is not an IPv6 address</translation>
    </message>
    <message>
        <source>%1: brak :PORT po adresie</source>
        <translation>%1: no :PORT after the address</translation>
    </message>
    <message>
        <source>%1: brak :PORT po nazwie hosta</source>
        <translation>%1: no :PORT after the host name</translation>
    </message>
    <message>
        <source>%1: adres IPv6 pisze sie w nawiasach, [::1]</source>
        <translation>%1: an IPv6 address is written in brackets, [::1]</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; nie jest nazwa hosta ani adresem</source>
        <translation>%1: &quot;%2&quot; is neither a host name nor an address</translation>
    </message>
    <message>
        <source>%1: port &quot;%2&quot; nie jest liczba od 1 do 65535</source>
        <translation>%1: port &quot;%2&quot; is not a number from 1 to 65535</translation>
    </message>
    <message>
        <source>brak polaczenia w ciagu %1 ms</source>
        <translation>no connection within %1 ms</translation>
    </message>
    <message>
        <source>zdalny port odmawia RFC 2217 (COM-PORT-OPTION)</source>
        <translation>the remote port refuses RFC 2217 (COM-PORT-OPTION)</translation>
    </message>
    <message>
        <source>zdalny port odmawia trybu binarnego</source>
        <translation>the remote port refuses binary mode</translation>
    </message>
    <message>
        <source>zdalny port nie odpowiedzial na RFC 2217</source>
        <translation>the remote port did not answer RFC 2217</translation>
    </message>
    <message>
        <source>zdalny port nie potwierdzil ustawien linii</source>
        <translation>the remote port did not confirm the line settings</translation>
    </message>
    <message>
        <source>zdalny port ustawil %1 zamiast %2 bodow</source>
        <translation>the remote port set %1 instead of %2 baud</translation>
    </message>
    <message>
        <source>zdalny port ustawil %1 bitow danych zamiast 8</source>
        <translation>the remote port set %1 data bits instead of 8</translation>
    </message>
    <message>
        <source>zdalny port nie ustawil braku parzystosci (%1)</source>
        <translation>the remote port did not set no parity (%1)</translation>
    </message>
    <message>
        <source>zdalny port nie ustawil 1 bitu stopu (%1)</source>
        <translation>the remote port did not set 1 stop bit (%1)</translation>
    </message>
    <message>
        <source>zdalny port nie wylaczyl kontroli przeplywu (%1)</source>
        <translation>the remote port did not turn flow control off (%1)</translation>
    </message>
    <message>
        <source>nic nie zapisano</source>
        <translation>nothing written</translation>
    </message>
    <message>
        <source>spadek napiecia zasilania (brown-out)</source>
        <translation>the supply voltage sagged (brown-out)</translation>
    </message>
    <message>
        <source>watchdog (oprogramowanie plytki przestalo odpowiadac)</source>
        <translation>the watchdog (the board&apos;s firmware stopped responding)</translation>
    </message>
    <message>
        <source>sygnal RESET (przycisk albo otwarcie portu)</source>
        <translation>the RESET signal (the button or the port being opened)</translation>
    </message>
    <message>
        <source>nieznane flagi %1</source>
        <translation>unknown flags %1</translation>
    </message>
    <message>
        <source>Plytka uruchomila sie ponownie: %1</source>
        <translation>The board restarted: %1</translation>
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
        <translation>Toolbar</translation>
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
    <message>
        <source>Eksportuj chmure punktow...</source>
        <translation>Export point cloud...</translation>
    </message>
    <message>
        <source>Strefa ochronna...</source>
        <translation>Guard zone...</translation>
    </message>
    <message>
        <source>wylaczona</source>
        <translation>off</translation>
    </message>
    <message>
        <source>15 s</source>
        <translation>15 s</translation>
    </message>
    <message>
        <source>30 s</source>
        <translation>30 s</translation>
    </message>
    <message>
        <source>1 min</source>
        <translation>1 min</translation>
    </message>
    <message>
        <source>3 min</source>
        <translation>3 min</translation>
    </message>
    <message>
        <source>do wyczyszczenia</source>
        <translation>until cleared</translation>
    </message>
    <message>
        <source>zolty</source>
        <translation>yellow</translation>
    </message>
    <message>
        <source>wedlug strony</source>
        <translation>by side</translation>
    </message>
    <message>
        <source>wedlug wieku</source>
        <translation>by age</translation>
    </message>
    <message>
        <source>Widok</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Poswiata ech:</source>
        <translation>Echo persistence:</translation>
    </message>
    <message>
        <source>Kolor ech:</source>
        <translation>Echo colour:</translation>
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
    <message>
        <source>Eksportuj chmure punktow</source>
        <translation>Export point cloud</translation>
    </message>
    <message>
        <source>Chmura punktow PLY (*.ply)</source>
        <translation>PLY point cloud (*.ply)</translation>
    </message>
    <message numerus="yes">
        <source>Chmura punktow zapisana: %1 (%n punktow)</source>
        <translation>
            <numerusform>Point cloud saved: %1 (%n point)</numerusform>
            <numerusform>Point cloud saved: %1 (%n points)</numerusform>
        </translation>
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
    <name>ProgressLine</name>
    <message>
        <source>sonarscan: %1/%2 strzalow, %3 %, uplynelo %4 s, zostalo %5 s</source>
        <translation>sonarscan: %1/%2 shots, %3 %, %4 s gone, %5 s left</translation>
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
    <name>Recorder</name>
    <message>
        <source>%1: dowiazanie do %2, ktorego nie ma</source>
        <translation>%1: a link to %2, which does not exist</translation>
    </message>
    <message>
        <source>%1: plik usuniety</source>
        <translation>%1: file removed</translation>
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
    <name>RecordingPicture</name>
    <message>
        <source>--upto %1, a nagranie %2 ma %3 strzalow</source>
        <translation>--upto %1, but the recording %2 has %3 shots</translation>
    </message>
    <message>
        <source>Nie mozna utworzyc katalogu %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Nie mozna usunac starej klatki %1: %2</source>
        <translation>Cannot remove the old frame %1: %2</translation>
    </message>
</context>
<context>
    <name>RecordingReader</name>
    <message>
        <source>pole %1 nie jest liczba: &quot;%2&quot;</source>
        <translation>field %1 is not a number: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>plik wiekszy niz 1 GiB</source>
        <translation>file larger than 1 GiB</translation>
    </message>
    <message>
        <source>nie mozna odczytac pliku (%1)</source>
        <translation>cannot read the file (%1)</translation>
    </message>
    <message>
        <source>przerwano</source>
        <translation>interrupted</translation>
    </message>
    <message>
        <source>to nie jest zwykly plik</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>to nie jest nagranie (zly naglowek)</source>
        <translation>not a recording (wrong header)</translation>
    </message>
    <message>
        <source>drugi naglowek w wierszu %1</source>
        <translation>a second header in line %1</translation>
    </message>
    <message>
        <source>to nie jest nagranie (brak naglowka)</source>
        <translation>not a recording (no header)</translation>
    </message>
    <message>
        <source>zla liczba pol: %1 zamiast %2</source>
        <translation>wrong number of fields: %1 instead of %2</translation>
    </message>
    <message>
        <source>pole time_ms poza zakresem</source>
        <translation>field time_ms out of range</translation>
    </message>
    <message>
        <source>kat %1 poza zakresem 0..180</source>
        <translation>angle %1 outside 0..180</translation>
    </message>
    <message>
        <source>tylko jeden zasieg z pary</source>
        <translation>only one range of the pair</translation>
    </message>
    <message>
        <source>zasieg %1 poza zakresem 0..65535</source>
        <translation>range %1 outside 0..65535</translation>
    </message>
    <message>
        <source>pole %1 nie jest 0 ani 1: &quot;%2&quot;</source>
        <translation>field %1 is neither 0 nor 1: &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Blad w pliku %1: %2</source>
        <translation>Error in the file %1: %2</translation>
    </message>
    <message>
        <source>Blad w pliku %1, wiersz %2: %3</source>
        <translation>Error in the file %1, line %2: %3</translation>
    </message>
    <message>
        <source>Ostatni wiersz %1 urwany (brak konca wiersza), pominiety</source>
        <translation>The last line, %1, is cut short (no line end) and left out</translation>
    </message>
</context>
<context>
    <name>RecordingWriter</name>
    <message>
        <source>nic nie zapisano</source>
        <translation>nothing written</translation>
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
    <name>ReplayTimeline</name>
    <message>
        <source>strzal %1 z %2 · %3</source>
        <translation>shot %1 of %2 · %3</translation>
    </message>
    <message>
        <source>przerwa %1 s</source>
        <translation>pause %1 s</translation>
    </message>
    <message>
        <source>przerwa %1 min</source>
        <translation>pause %1 min</translation>
    </message>
    <message>
        <source>przerwa %1 h</source>
        <translation>pause %1 h</translation>
    </message>
    <message>
        <source>przerwa %1 h %2 min</source>
        <translation>pause %1 h %2 min</translation>
    </message>
</context>
<context>
    <name>ScanController</name>
    <message>
        <source>Urzadzenie odlaczone po %1 z %2 strzalow</source>
        <translation>Device disconnected after %1 of %2 shots</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
    <message>
        <source>Nie mozna zapisac sladu %1</source>
        <translation>Cannot write the trace %1</translation>
    </message>
    <message>
        <source>symulowana plytka: %1</source>
        <translation>emulated board: %1</translation>
    </message>
    <message>
        <source>Nie mozna otworzyc portu %1</source>
        <translation>Cannot open the port %1</translation>
    </message>
    <message>
        <source>przerwano po 0 z %1 strzalow</source>
        <translation>interrupted after 0 of %1 shots</translation>
    </message>
    <message>
        <source>%1: brak odpowiedzi na inicjacje; Podlacz urzadzenie</source>
        <translation>%1: no answer to the handshake; connect the device</translation>
    </message>
    <message>
        <source>przerwano po %1 z %2 strzalow</source>
        <translation>interrupted after %1 of %2 shots</translation>
    </message>
    <message>
        <source>%1 z %2 strzalow bez odpowiedzi</source>
        <translation>%1 of %2 shots without a reply</translation>
    </message>
    <message>
        <source>%1 z %2 strzalow nieudanych: %3 bez odpowiedzi, %4 bez potwierdzenia ruchu serwa</source>
        <translation>%1 of %2 shots failed: %3 without a reply, %4 without an acknowledged servo move</translation>
    </message>
    <message>
        <source>Nie mozna zapisac pliku %1</source>
        <translation>Cannot save the file %1</translation>
    </message>
</context>
<context>
    <name>ScanOptions</name>
    <message>
        <source>Laczy sie z plytka na URZADZENIU, np. /dev/ttyUSB0.</source>
        <translation>Connects to the board on DEVICE, such as /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>URZADZENIE</source>
        <translation>DEVICE</translation>
    </message>
    <message>
        <source>Skanuje symulowana plytke z przykladowym pokojem.</source>
        <translation>Scans the emulated board with its demo room.</translation>
    </message>
    <message>
        <source>Z --demo: pokoj z PLIKU zamiast przykladowego (format sonarboard).</source>
        <translation>With --demo: the room in FILE instead of the demo room (sonarboard&apos;s format).</translation>
    </message>
    <message>
        <source>PLIK</source>
        <translation>FILE</translation>
    </message>
    <message>
        <source>Przemiatanie jak &quot;Seria&quot;: od 90 stopni do konca sektora, do drugiego i z powrotem do 90, 2 x SZEROKOSC + 1 strzalow (domyslnie).</source>
        <translation>A sweep as &quot;Sweep&quot;: from 90 degrees to one end of the sector, to the other and back to 90, 2 x WIDTH + 1 shots (the default).</translation>
    </message>
    <message>
        <source>Szerokosc sektora w stopniach, 40..180 (domyslnie 180); z --sector tez rysowana.</source>
        <translation>The sector&apos;s width in degrees, 40..180 (default 180); drawn too with --sector.</translation>
    </message>
    <message>
        <source>SZEROKOSC</source>
        <translation>WIDTH</translation>
    </message>
    <message>
        <source>Zamiast przemiatania N strzalow pod katem --angle, jak N razy &quot;Jeden&quot;.</source>
        <translation>Instead of a sweep N shots at the angle --angle, as N times &quot;Single&quot;.</translation>
    </message>
    <message>
        <source>N</source>
        <translation>N</translation>
    </message>
    <message>
        <source>Kat serwa dla --shots, 0..180 (domyslnie 90, na wprost).</source>
        <translation>The servo angle for --shots, 0..180 (default 90, straight ahead).</translation>
    </message>
    <message>
        <source>KAT</source>
        <translation>ANGLE</translation>
    </message>
    <message>
        <source>Przerwa po wymianach kazdego strzalu, 0..60000 ms (domyslnie 20, jak okno).</source>
        <translation>The pause after each shot&apos;s exchanges, 0..60000 ms (default 20, as the window).</translation>
    </message>
    <message>
        <source>MS</source>
        <translation>MS</translation>
    </message>
    <message>
        <source>Mierzy N razy w kazdym strzale, 1..9 (domyslnie 1); wiersz ma mediane kazdej strony, a w note wszystkie pary: &quot;pings L/P L/P -&quot;, &quot;-&quot; bez odpowiedzi. Bez zadnej odpowiedzi strzal jest bez odpowiedzi.</source>
        <translation>Measures N times in each shot, 1..9 (default 1); the row has the median of each side, and its note every pair: &quot;pings L/R L/R -&quot;, &quot;-&quot; without a reply. A shot with no answer at all is a shot without a reply.</translation>
    </message>
    <message>
        <source>Zapisuje nagranie CSV, wiersz po wierszu; &quot;-&quot; to standardowe wyjscie. Wiersze ida do nowego pliku obok PLIKU, ktory zastepuje PLIK na koncu skanu, takze po utracie urzadzenia i po Ctrl-C; przy bledzie zapisu PLIK zostaje nietkniety. Bez --csv i --png nagranie idzie na standardowe wyjscie, jak z --csv -.</source>
        <translation>Writes the CSV recording, row by row; &quot;-&quot; is standard output. The rows go to a new file beside FILE, which replaces FILE at the end of the scan, also after the device is lost and after Ctrl-C; on a write error FILE is left untouched. Without --csv and --png the recording goes to standard output, as with --csv -.</translation>
    </message>
    <message>
        <source>Zapisuje strzaly jako JSON Lines, obiekt na wiersz, kazdy wyslany od razu; &quot;-&quot; to standardowe wyjscie. Pierwszy wiersz: urzadzenie, firmware, start i ustawienia; potem pola wiersza CSV o tych samych nazwach i jednostkach (puste jako null, note jako lista). Plik tak jak przy --csv.</source>
        <translation>Writes the shots as JSON Lines, an object a line, each sent at once; &quot;-&quot; is standard output. The first line: device, firmware, start and settings; then the CSV row&apos;s fields with the same names and units (empty as null, note as a list). The file as with --csv.</translation>
    </message>
    <message>
        <source>Na koncu zapisuje obraz widoku jak &quot;Zapisz&quot; w oknie (bez .png w nazwie dopisuje .png). Folder PLIKU sprawdzany jest przed skanem. &quot;-&quot; jest odrzucany: obraz nie idzie na standardowe wyjscie.</source>
        <translation>At the end saves the view&apos;s image as &quot;Save&quot; in the window does (adds .png to a name without it). FILE&apos;s folder is checked before the scan. &quot;-&quot; is refused: the image does not go to standard output.</translation>
    </message>
    <message>
        <source>Rysuje siatke odleglosci, jak pole &quot;siatka:&quot;.</source>
        <translation>Draws the range rings, as the box &quot;grid:&quot;.</translation>
    </message>
    <message>
        <source>Rysuje sektor, jak pole &quot;widziany zakres kata&quot;.</source>
        <translation>Draws the sector, as the box &quot;show the sector&quot;.</translation>
    </message>
    <message>
        <source>Wylacza &quot;ograniczenie roznicy&quot;: zostaja tez pomiary, ktorych lewy i prawy rozni 500 jednostek lub wiecej.</source>
        <translation>Turns off &quot;difference limit&quot;: measurements whose left and right differ by 500 units or more are kept too.</translation>
    </message>
    <message>
        <source>Bez linii postepu (pokazywanej tylko, gdy stderr jest terminalem).</source>
        <translation>No progress line (shown only when stderr is a terminal).</translation>
    </message>
    <message>
        <source>Zamiast skanu rysuje nagranie z PLIKU tak, jak okno po &quot;Otworz nagranie...&quot;; bez plytki, z --png albo --frames.</source>
        <translation>Instead of a scan draws the recording in FILE as the window does after &quot;Open Recording...&quot;; no board, with --png or --frames.</translation>
    </message>
    <message>
        <source>Z --from: rysuje nagranie tylko do strzalu N wlacznie.</source>
        <translation>With --from: draws the recording only up to shot N.</translation>
    </message>
    <message>
        <source>Z --from: obraz po kazdym strzale w KATALOGU, 0001.png, 0002.png..., np. do filmu z ffmpeg; ponumerowane klatki wczesniejszego przebiegu najpierw usuwa.</source>
        <translation>With --from: an image after each shot in FOLDER, 0001.png, 0002.png..., for a video with ffmpeg, say; the numbered frames of an earlier run are removed first.</translation>
    </message>
    <message>
        <source>KATALOG</source>
        <translation>FOLDER</translation>
    </message>
    <message>
        <source>Temperatura powietrza w stopniach C, -50..70: odleglosci i polozenia (kolumny *_mm) z predkoscia dzwieku c = 331.3 * sqrt(1 + C / 273.15) m/s zamiast 340 m/s plytki; nagranie podaje jednostke w &quot;# unit&quot;.</source>
        <translation>The air&apos;s temperature in degrees C, -50..70: distances and positions (the *_mm columns) with the speed of sound c = 331.3 * sqrt(1 + C / 273.15) m/s instead of the board&apos;s 340 m/s; the recording gives the unit in &quot;# unit&quot;.</translation>
    </message>
    <message>
        <source>C</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Serwo zamontowane obrocone o STOPNIE, -180..180: dodawane do kierunkow i polozen, nie do kata wysylanego do plytki.</source>
        <translation>A servo mounted turned by DEGREES, -180..180: added to the directions and positions, not to the angle sent to the board.</translation>
    </message>
    <message>
        <source>STOPNIE</source>
        <translation>DEGREES</translation>
    </message>
    <message>
        <source>Serwo obraca sie w druga strone (glowica do gory nogami): obraz odbity wzgledem osi na wprost.</source>
        <translation>The servo turns the other way (the head upside down): the picture mirrored about straight ahead.</translation>
    </message>
    <message>
        <source>Zapisuje slad linii do PLIKU (&quot;-&quot; to stderr): wiersz na kazda wyslana ramke i kazdy odebrany kawalek, z czasem w us od otwarcia portu, kierunkiem, bajtami i ocena calej ramki.</source>
        <translation>Writes a trace of the line into FILE (&quot;-&quot; is stderr): a line for every frame written and every chunk read, with the time in us since the port opened, the direction, the bytes and the verdict on a whole frame.</translation>
    </message>
    <message>
        <source>Plytke, ktora od otwarcia portu nie wyslala ani bajtu (jak plytka resetowana przy otwarciu), pyta ponownie przez MS ms od otwarcia, 0..60000 (domyslnie 2500); 0 to jedno zapytanie.</source>
        <translation>Greets a board that has sent no byte since its port opened (as one reset by the open) again for MS ms from the open, 0..60000 (default 2500); 0 greets it once.</translation>
    </message>
    <message>
        <source>nieoczekiwany argument: %1</source>
        <translation>unexpected argument: %1</translation>
    </message>
    <message>
        <source>--%1 podano wiecej niz raz</source>
        <translation>--%1 given more than once</translation>
    </message>
    <message>
        <source>--%1 dziala tylko z --from</source>
        <translation>--%1 works only with --from</translation>
    </message>
    <message>
        <source>--temperature przyjmuje liczbe od %1 do %2, nie &quot;%3&quot;</source>
        <translation>--temperature takes a number from %1 to %2, not &quot;%3&quot;</translation>
    </message>
    <message>
        <source>--port i --demo wykluczaja sie</source>
        <translation>--port and --demo exclude each other</translation>
    </message>
    <message>
        <source>podaj --port URZADZENIE albo --demo</source>
        <translation>give --port DEVICE or --demo</translation>
    </message>
    <message>
        <source>--port wymaga nazwy urzadzenia</source>
        <translation>--port needs a device name</translation>
    </message>
    <message>
        <source>--scene dziala tylko z --demo</source>
        <translation>--scene works only with --demo</translation>
    </message>
    <message>
        <source>--sweep i --shots wykluczaja sie</source>
        <translation>--sweep and --shots exclude each other</translation>
    </message>
    <message>
        <source>--angle dziala tylko z --shots</source>
        <translation>--angle works only with --shots</translation>
    </message>
    <message>
        <source>--csv wymaga nazwy pliku albo -</source>
        <translation>--csv needs a file name or -</translation>
    </message>
    <message>
        <source>--json wymaga nazwy pliku albo -</source>
        <translation>--json needs a file name or -</translation>
    </message>
    <message>
        <source>--csv - i --json - nie moga dzielic standardowego wyjscia</source>
        <translation>--csv - and --json - cannot share standard output</translation>
    </message>
    <message>
        <source>--png wymaga nazwy pliku</source>
        <translation>--png needs a file name</translation>
    </message>
    <message>
        <source>--png nie pisze na standardowe wyjscie; podaj nazwe pliku</source>
        <translation>--png does not write to standard output; give a file name</translation>
    </message>
    <message>
        <source>--trace wymaga nazwy pliku albo -</source>
        <translation>--trace needs a file name or -</translation>
    </message>
    <message>
        <source>--from i --%1 wykluczaja sie</source>
        <translation>--from and --%1 exclude each other</translation>
    </message>
    <message>
        <source>--from wymaga nazwy pliku</source>
        <translation>--from needs a file name</translation>
    </message>
    <message>
        <source>--frames wymaga nazwy katalogu</source>
        <translation>--frames needs a folder name</translation>
    </message>
    <message>
        <source>--%1 przyjmuje liczbe od %2 do %3, nie &quot;%4&quot;</source>
        <translation>--%1 takes a number from %2 to %3, not &quot;%4&quot;</translation>
    </message>
    <message>
        <source>%1 (zobacz sonarscan --help)</source>
        <translation>%1 (see sonarscan --help)</translation>
    </message>
    <message>
        <source>Z --from: narysowane echa jako chmura punktow PLY (CloudCompare, MeshLab): x i y w metrach, z = 0, strona (0 obie, 1 lewy, 2 prawy) i numer strzalu (bez .ply w nazwie dopisuje .ply).</source>
        <translation>With --from: the echoes drawn as a PLY point cloud (CloudCompare, MeshLab): x and y in metres, z = 0, the side (0 both, 1 left, 2 right) and the shot number (.ply is added to a name without it).</translation>
    </message>
    <message>
        <source>--ply wymaga nazwy pliku</source>
        <translation>--ply needs a file name</translation>
    </message>
    <message>
        <source>Skan z linii polecen: przemiatanie sektora albo pojedyncze strzaly pod jednym
katem, zapisane jako nagranie CSV okna sonarpanel i, na zyczenie, jako obraz
PNG taki, jaki zapisalby przycisk &quot;Zapisz&quot; po tych samych strzalach.

Przyklady:
  sonarscan --demo --csv - | grep -v &apos;^#&apos;
  sonarscan --port /dev/ttyUSB0 --width 90 --csv room.csv --png room.png
  sonarscan --port /dev/ttyUSB0 --shots 5 --angle 30 --csv -
  sonarscan --from room.csv --grid --frames klatki

Kod wyjscia: 0 kazdy strzal dostal pelna odpowiedz; 1 urzadzenia nie mozna
otworzyc, plytka nie odpowiada na inicjacje albo urzadzenie zniknelo w trakcie;
2 bledne polecenie albo nagranie --from; 3 niektore strzaly bez odpowiedzi (ich
liczba na stderr); 4 nie mozna zapisac CSV albo PNG; 5 echo weszlo do strefy
--zone (takze gdy niektore strzaly byly bez odpowiedzi); 130 przerwano Ctrl-C
(143 SIGTERM, 129 SIGHUP); 141 czytajacy zamknal standardowe wyjscie
(np. | head), bez komunikatu.
Zebrane wiersze i obraz PNG zostaja zawsze, a serwo tam, gdzie bylo.</source>
        <translation>Scans from the command line: a sweep of a sector or single shots at one
angle, written as the sonarpanel window&apos;s CSV recording and, on request, as
the PNG image the &quot;Save&quot; button would save after the same shots.

Examples:
  sonarscan --demo --csv - | grep -v &apos;^#&apos;
  sonarscan --port /dev/ttyUSB0 --width 90 --csv room.csv --png room.png
  sonarscan --port /dev/ttyUSB0 --shots 5 --angle 30 --csv -
  sonarscan --from room.csv --grid --frames frames

Exit status: 0 every shot got a full reply; 1 the device cannot be opened,
the board does not answer the handshake or the device went away meanwhile;
2 a usage error or a --from recording that cannot be read; 3 some shots got
no reply (their count on stderr); 4 the CSV or PNG cannot be written;
5 an echo came into the --zone (also when some shots got no reply);
130 interrupted by Ctrl-C (143 SIGTERM, 129 SIGHUP); 141 the reader closed
standard output (say | head), without a message.
The rows taken and the PNG image are always kept, and the servo left where it was.</translation>
    </message>
    <message>
        <source>Strefa ochronna: kierunki od OD do DO w stopniach na skali serwa (90 na wprost, 0 w prawo, 180 w lewo; w dowolnej kolejnosci, przez 0 z kierunkiem ujemnym, np. -20:20) i odleglosci od BLISKO do DALEKO w mm od osi serwa; brzegi naleza do strefy. Kazde wejscie echa do strefy i kazde jej oproznienie to wiersz na stderr; gdy echo weszlo do strefy, kod wyjscia 5. Takze z --from.</source>
        <translation>A guard zone: the bearings from FROM to TO in degrees on the servo&apos;s scale (90 ahead, 0 right, 180 left; in either order, across 0 with a negative bearing, such as -20:20) at distances from NEAR to FAR mm from the servo axis; the edges belong to the zone. Each echo coming into the zone and each time it is clear again is a line on stderr; when an echo came into the zone, exit status 5. Also with --from.</translation>
    </message>
    <message>
        <source>OD:DO:BLISKO:DALEKO</source>
        <translation>FROM:TO:NEAR:FAR</translation>
    </message>
    <message>
        <source>--zone przyjmuje OD:DO:BLISKO:DALEKO: kierunki od -360 do 360 stopni, rozne i najwyzej 360 od siebie, oraz 0 &lt;= BLISKO &lt; DALEKO &lt;= %1 mm; nie &quot;%2&quot;</source>
        <translation>--zone takes FROM:TO:NEAR:FAR: bearings from -360 to 360 degrees, different and at most 360 apart, and 0 &lt;= NEAR &lt; FAR &lt;= %1 mm; not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--from wymaga --png PLIK, --frames KATALOG, --ply PLIK albo --zone OD:DO:BLISKO:DALEKO</source>
        <translation>--from needs --png FILE, --frames FOLDER, --ply FILE or --zone FROM:TO:NEAR:FAR</translation>
    </message>
    <message>
        <source>SZERxWYS</source>
        <translation>WxH</translation>
    </message>
    <message>
        <source>--size dziala tylko z --png albo --frames</source>
        <translation>--size works only with --png or --frames</translation>
    </message>
    <message>
        <source>--size przyjmuje SZERxWYS, kazdy bok od 1 do %1, nie &quot;%2&quot;</source>
        <translation>--size takes WxH, each side from 1 to %1, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>Rozmiar obrazu --png i klatek --frames w pikselach, kazdy bok 1..4096 (domyslnie 831x561, jak widok okna). Obraz jest dopasowany jak widok okna o innym rozmiarze: jedna skala w obu osiach, okregi zostaja okregami, a ich podpisy prawdziwe.</source>
        <translation>Size of the --png image and the --frames in pixels, each side 1..4096 (default 831x561, the window&apos;s view). The picture is fitted as the view of a window of another size is: one scale for both axes, the rings stay circles and their labels true.</translation>
    </message>
    <message>
        <source>Jak dlugo echa zostaja na obrazach --png i --frames, jak &quot;Poswiata ech:&quot; w oknie: cleared (domyslnie) do konca, 15s, 30s, 1min albo 3min blednac przez ten czas od swojego strzalu, off tylko echo ostatniego strzalu pod kazdym katem. Wiek liczy sie w czasie nagrania: obraz pokazuje echa takie, jakie byly po ostatnim strzale.</source>
        <translation>How long the echoes stay on the --png and --frames pictures, as &quot;Echo persistence:&quot; in the window: cleared (the default) to the end, 15s, 30s, 1min or 3min fading over that time after their shot, off only the echo of the latest shot at each angle. Ages count in the recording&apos;s time: a picture shows the echoes as they were after its last shot.</translation>
    </message>
    <message>
        <source>KIEDY</source>
        <translation>WHEN</translation>
    </message>
    <message>
        <source>Kolor ech na obrazach, jak &quot;Kolor ech:&quot; w oknie: yellow (domyslnie, zolte z czerwonym obrysem), side wedlug strony, age wedlug wieku; side i age z legenda.</source>
        <translation>The echoes&apos; colours on the pictures, as &quot;Echo colour:&quot; in the window: yellow (the default, yellow outlined in red), side by side, age by age; side and age with a legend.</translation>
    </message>
    <message>
        <source>KOLORY</source>
        <translation>COLOURS</translation>
    </message>
    <message>
        <source>--%1 dziala tylko z --png albo --frames</source>
        <translation>--%1 works only with --png or --frames</translation>
    </message>
    <message>
        <source>--persistence przyjmuje %1, nie &quot;%2&quot;</source>
        <translation>--persistence takes %1, not &quot;%2&quot;</translation>
    </message>
    <message>
        <source>--colours przyjmuje %1, nie &quot;%2&quot;</source>
        <translation>--colours takes %1, not &quot;%2&quot;</translation>
    </message>
</context>
<context>
    <name>ScanPicture</name>
    <message>
        <source>Nie mozna zapisac pliku %1: %2</source>
        <translation>Cannot save the file %1: %2</translation>
    </message>
</context>
<context>
    <name>ShotController</name>
    <message>
        <source>Brak odpowiedzi na pomiar</source>
        <translation>No reply to the measurement</translation>
    </message>
    <message>
        <source>Seria przerwana: plytka nie odpowiada</source>
        <translation>Sweep stopped: the board does not answer</translation>
    </message>
    <message>
        <source>odpowiedzi po czasie, pominiete: %1</source>
        <translation>late replies, left out: %1</translation>
    </message>
    <message>
        <source>%1 z %2 odpowiedzi na pomiar z bledna suma kontrolna</source>
        <translation>%1 of %2 measurement replies with a wrong checksum</translation>
    </message>
</context>
<context>
    <name>SonarRenderer</name>
    <message>
        <source>nie mozna zakodowac obrazu</source>
        <translation>cannot encode the image</translation>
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
<context>
    <name>Trails</name>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 min</source>
        <translation>%1 min</translation>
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
        <source>oba jednakowo</source>
        <translation>both alike</translation>
    </message>
    <message>
        <source>starsze</source>
        <translation>older</translation>
    </message>
    <message>
        <source>do %1</source>
        <translation>up to %1</translation>
    </message>
    <message>
        <source>Echo blizej:</source>
        <translation>Echo nearer:</translation>
    </message>
    <message>
        <source>Wiek echa:</source>
        <translation>Echo age:</translation>
    </message>
</context>
<context>
    <name>WindowLayout</name>
    <message>
        <source>Przeciagnij, aby poszerzyc kolumne z dziennikiem</source>
        <translation>Drag to widen the column with the log</translation>
    </message>
</context>
<context>
    <name>ZoneDialog</name>
    <message>
        <source>Strefa ochronna</source>
        <translation>Guard zone</translation>
    </message>
    <message>
        <source>Pilnuj strefy</source>
        <translation>Watch the zone</translation>
    </message>
    <message>
        <source>Kierunek od:</source>
        <translation>Bearing from:</translation>
    </message>
    <message>
        <source>Kierunek do:</source>
        <translation>Bearing to:</translation>
    </message>
    <message>
        <source>Odleglosc od:</source>
        <translation>Distance from:</translation>
    </message>
    <message>
        <source>Odleglosc do:</source>
        <translation>Distance to:</translation>
    </message>
    <message>
        <source>Kierunki na skali serwa: 90 na wprost, 0 w prawo, 180 w lewo; przez 0 z kierunkiem ujemnym. Odleglosci od osi serwa. Brzegi naleza do strefy.</source>
        <translation>Bearings on the servo&apos;s scale: 90 ahead, 0 right, 180 left; across 0 with a negative bearing. Distances from the servo axis. The edges belong to the zone.</translation>
    </message>
    <message>
        <source>Strefa bez miejsca: kierunki musza sie roznic, najwyzej o 360 stopni, a odleglosc od musi byc mniejsza niz odleglosc do.</source>
        <translation>A zone without room: the bearings must differ, by at most 360 degrees, and the distance from must be less than the distance to.</translation>
    </message>
</context>
<context>
    <name>ZoneMessages</name>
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
        <source>Strefa ochronna: kierunki %1° do %2°, od %3 do %4 mm od osi</source>
        <translation>Guard zone: bearings %1° to %2°, from %3 to %4 mm from the axis</translation>
    </message>
    <message>
        <source>Alarm: echo w strefie ochronnej w strzale %1: %2, kierunek %3°, %4 mm od osi</source>
        <translation>Alarm: echo in the guard zone at shot %1: %2, bearing %3°, %4 mm from the axis</translation>
    </message>
    <message>
        <source>Alarm: echo w strefie ochronnej: %1, kierunek %2°, %3 mm od osi</source>
        <translation>Alarm: echo in the guard zone: %1, bearing %2°, %3 mm from the axis</translation>
    </message>
    <message>
        <source>Strefa ochronna znow pusta w strzale %1</source>
        <translation>Guard zone clear again at shot %1</translation>
    </message>
</context>
<context>
    <name>sonarping</name>
    <message>
        <source>uzycie: sonarping URZADZENIE</source>
        <translation>usage: sonarping DEVICE</translation>
    </message>
    <message>
        <source>brak odpowiedzi na inicjacje</source>
        <translation>no answer to the handshake</translation>
    </message>
    <message>
        <source>oprogramowanie %1.%2</source>
        <translation>firmware %1.%2</translation>
    </message>
    <message>
        <source>urzadzenie zniknelo</source>
        <translation>the device went away</translation>
    </message>
    <message>
        <source>brak odpowiedzi na pomiar</source>
        <translation>no reply to the measurement</translation>
    </message>
    <message>
        <source>ruch serwa nie zostal potwierdzony</source>
        <translation>the servo move was not acknowledged</translation>
    </message>
    <message>
        <source>na wprost: lewy %1, prawy %2 jednostek po 0,085 mm</source>
        <translation>ahead: left %1, right %2 raw counts of 0.085 mm</translation>
    </message>
</context>
</TS>
