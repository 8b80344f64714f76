<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
<context>
    <name>MainWindowImpl</name>
    <message>
        <source>Save File</source>
        <translation>Zapisz plik</translation>
    </message>
    <message>
        <source>Portable Network Graphics (PNG) (*.png)</source>
        <translation>Obraz PNG (*.png)</translation>
    </message>
</context>
<context>
    <name>Scene</name>
    <message>
        <source>wall has both ends at the same point</source>
        <translation>sciana ma oba konce w tym samym punkcie</translation>
    </message>
    <message>
        <source>post radius must be positive</source>
        <translation>promien slupka musi byc dodatni</translation>
    </message>
    <message>
        <source>box width and height must be positive</source>
        <translation>szerokosc i wysokosc skrzyni musza byc dodatnie</translation>
    </message>
    <message>
        <source>4 numbers: X1 Y1 X2 Y2</source>
        <translation>4 liczby: X1 Y1 X2 Y2</translation>
    </message>
    <message>
        <source>3 numbers: X Y RADIUS</source>
        <translation>3 liczby: X Y PROMIEN</translation>
    </message>
    <message>
        <source>4 or 5 numbers: CX CY WIDTH HEIGHT [ANGLE]</source>
        <translation>4 albo 5 liczb: CX CY SZEROKOSC WYSOKOSC [KAT]</translation>
    </message>
    <message>
        <source>unknown shape %1; expected wall, post or box</source>
        <translation>nieznany ksztalt %1; oczekiwano wall, post albo box</translation>
    </message>
    <message>
        <source>%1 takes %2 (got %3)</source>
        <translation>%1 przyjmuje %2 (podano %3)</translation>
    </message>
    <message>
        <source>%1 is not a number</source>
        <translation>%1 nie jest liczba</translation>
    </message>
    <message>
        <source>%1 is beyond 1 km (%2 mm)</source>
        <translation>%1 lezy dalej niz 1 km (%2 mm)</translation>
    </message>
    <message>
        <source>%1: larger than the %2 bytes (1 MiB) a scene may have</source>
        <translation>%1: wiekszy niz %2 bajtow (1 MiB), ile moze miec scena</translation>
    </message>
    <message>
        <source>%1: not a regular file</source>
        <translation>%1: to nie jest zwykly plik</translation>
    </message>
</context>
</TS>
