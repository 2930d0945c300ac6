<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Cmdline</name>
    <message>
        <source>32K 64K 128K 256K 512K 1M 2M 4M, or a byte count 4096..524288 that is a power of two</source>
        <translation>32K 64K 128K 256K 512K 1M 2M 4M, or a byte count 4096..524288 that is a power of two</translation>
    </message>
    <message>
        <source>Reads, writes and erases flash chips through a programmer on a serial port.</source>
        <translation>Reads, writes and erases flash chips through a programmer on a serial port.</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Show this help and exit.</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>Show the version and exit.</translation>
    </message>
    <message>
        <source>Start on this port (/dev/ttyUSB0, ttyUSB0) instead of the one in comport.ini; the file is not changed.</source>
        <translation>Start on this port (/dev/ttyUSB0, ttyUSB0) instead of the one in comport.ini; the file is not changed.</translation>
    </message>
    <message>
        <source>Start with this chip size: %1.</source>
        <translation>Start with this chip size: %1.</translation>
    </message>
    <message>
        <source>Show the window in this language (ru: the original texts, en: English) instead of the locale&apos;s or the one chosen in Setup.</source>
        <translation>Show the window in this language (ru: the original texts, en: English) instead of the locale&apos;s or the one chosen in Setup.</translation>
    </message>
    <message>
        <source>Try &apos;chipflash --help&apos; for more information.</source>
        <translation>Try &apos;chipflash --help&apos; for more information.</translation>
    </message>
    <message>
        <source>unexpected argument &apos;%1&apos;.</source>
        <translation>unexpected argument &apos;%1&apos;.</translation>
    </message>
    <message>
        <source>--port needs a port name.</source>
        <translation>--port needs a port name.</translation>
    </message>
    <message>
        <source>--size &apos;%1&apos; is not a chip size (%2).</source>
        <translation>--size &apos;%1&apos; is not a chip size (%2).</translation>
    </message>
    <message>
        <source>--lang &apos;%1&apos; is not a language there is a translation for (%2).</source>
        <translation>--lang &apos;%1&apos; is not a language there is a translation for (%2).</translation>
    </message>
    <message>
        <source>no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).</source>
        <translation>no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).</translation>
    </message>
    <message>
        <source>the display %1 (DISPLAY) does not answer: no window can be opened there.</source>
        <translation>the display %1 (DISPLAY) does not answer: no window can be opened there.</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
</context>
<context>
    <name>TComLed</name>
    <message>
        <source>port open</source>
        <translation>port open</translation>
    </message>
    <message>
        <source>port closed</source>
        <translation>port closed</translation>
    </message>
</context>
<context>
    <name>TComSetupFrm</name>
    <message>
        <source> (not found)</source>
        <translation> (not found)</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Setup</translation>
    </message>
    <message>
        <source> Settings </source>
        <translation> Settings </translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Baud rate</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Data bits</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>Stop bits</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>Parity</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Flow control</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>The locale&apos;s</source>
        <translation>The locale&apos;s</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Takes effect when chipflash starts next</source>
        <translation>Takes effect when chipflash starts next</translation>
    </message>
</context>
<context>
    <name>TForm1</name>
    <message>
        <source>Verify</source>
        <translation>Verify</translation>
    </message>
    <message>
        <source>Read the chip back after every write and compare</source>
        <translation>Read the chip back after every write and compare</translation>
    </message>
    <message>
        <source>Verify file</source>
        <translation>Verify file</translation>
    </message>
    <message>
        <source>Reads the chip and compares it with a file</source>
        <translation>Reads the chip and compares it with a file</translation>
    </message>
    <message>
        <source>Blank check</source>
        <translation>Blank check</translation>
    </message>
    <message>
        <source>Reads the chip: is every byte 0xFF?</source>
        <translation>Reads the chip: is every byte 0xFF?</translation>
    </message>
    <message>
        <source>Failed to store settings</source>
        <translation>Failed to store settings</translation>
    </message>
    <message>
        <source>chipflash</source>
        <translation>chipflash</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source> Setting</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Записать из файла</source>
        <translation>Write from file</translation>
    </message>
    <message>
        <source>Прочитать в файл</source>
        <translation>Read into file</translation>
    </message>
    <message>
        <source>По байтно</source>
        <translation>Byte by byte</translation>
    </message>
    <message>
        <source>Читать</source>
        <translation>Reads the chip into a file, address by address</translation>
    </message>
    <message>
        <source>Break</source>
        <translation>Break</translation>
    </message>
    <message>
        <source>LbCountTxByte</source>
        <translation>LbCountTxByte</translation>
    </message>
    <message>
        <source>4 Mbit</source>
        <translation>4 Mbit</translation>
    </message>
    <message>
        <source>2 Mbit</source>
        <translation>2 Mbit</translation>
    </message>
    <message>
        <source>1 Mbit</source>
        <translation>1 Mbit</translation>
    </message>
    <message>
        <source>512 Kbit</source>
        <translation>512 Kbit</translation>
    </message>
    <message>
        <source>256 Kbit</source>
        <translation>256 Kbit</translation>
    </message>
    <message>
        <source>128 Kbit</source>
        <translation>128 Kbit</translation>
    </message>
    <message>
        <source>64   Kbit</source>
        <translation>64   Kbit</translation>
    </message>
    <message>
        <source>32   Kbit</source>
        <translation>32   Kbit</translation>
    </message>
    <message>
        <source>Записать в прог.</source>
        <translation>Send chip size</translation>
    </message>
    <message>
        <source>Log</source>
        <translation>Log</translation>
    </message>
    <message>
        <source>Label4</source>
        <translation>Label4</translation>
    </message>
    <message>
        <source>Aдрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Data</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Read</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>EraseSector</source>
        <translation>Erase sector</translation>
    </message>
    <message>
        <source>EraseChip</source>
        <translation>Erase chip</translation>
    </message>
    <message>
        <source>Komanda</source>
        <translation>Code</translation>
    </message>
    <message>
        <source>Данные</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>Crc</source>
        <translation>Crc</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>LabelFileName</source>
        <translation>LabelFileName</translation>
    </message>
    <message>
        <source>Writes a file into the chip</source>
        <translation>Writes a file into the chip</translation>
    </message>
    <message>
        <source>Reads the whole chip into a file</source>
        <translation>Reads the whole chip into a file</translation>
    </message>
    <message>
        <source>Stops what runs and resets the programmer; Esc does the same</source>
        <translation>Stops what runs and resets the programmer; Esc does the same</translation>
    </message>
    <message>
        <source>Tells the programmer the chip size chosen above</source>
        <translation>Tells the programmer the chip size chosen above</translation>
    </message>
    <message>
        <source>Shows the traffic log window</source>
        <translation>Shows the traffic log window</translation>
    </message>
    <message>
        <source>Empties the log</source>
        <translation>Empties the log</translation>
    </message>
    <message>
        <source>Opens or closes the port</source>
        <translation>Opens or closes the port</translation>
    </message>
    <message>
        <source>The port, its line settings and the language</source>
        <translation>The port, its line settings and the language</translation>
    </message>
    <message>
        <source>Reads the byte at the address</source>
        <translation>Reads the byte at the address</translation>
    </message>
    <message>
        <source>Writes the data byte at the address</source>
        <translation>Writes the data byte at the address</translation>
    </message>
    <message>
        <source>Erases the sector that holds the address</source>
        <translation>Erases the sector that holds the address</translation>
    </message>
    <message>
        <source>Erases the whole chip</source>
        <translation>Erases the whole chip</translation>
    </message>
    <message>
        <source>Sends the frame of the nine boxes below the labels</source>
        <translation>Sends the frame of the nine boxes below the labels</translation>
    </message>
    <message>
        <source>The chip size</source>
        <translation>The chip size</translation>
    </message>
    <message>
        <source>Open </source>
        <translation>Open </translation>
    </message>
    <message>
        <source>Close </source>
        <translation>Close </translation>
    </message>
    <message>
        <source>Не корректные данные</source>
        <translation>Invalid data</translation>
    </message>
    <message>
        <source>Crc </source>
        <translation>Crc </translation>
    </message>
    <message>
        <source>Уверен?</source>
        <translation>Erase the whole chip?</translation>
    </message>
    <message>
        <source>Сумневаюсь</source>
        <translation>Erase chip</translation>
    </message>
</context>
<context>
    <name>TFormLog</name>
    <message>
        <source>Traffic log</source>
        <translation>Traffic log</translation>
    </message>
    <message>
        <source>Clear log</source>
        <translation>Clear log</translation>
    </message>
    <message>
        <source>Empties the traffic log</source>
        <translation>Empties the traffic log</translation>
    </message>
</context>
<context>
    <name>TMemo</name>
    <message>
        <source>Save to file…</source>
        <translation>Save to file…</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Paste</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>Select All</translation>
    </message>
</context>
</TS>
