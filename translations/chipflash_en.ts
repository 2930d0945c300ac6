<?xml version="1.0" encoding="utf-8"?>
<!-- SPDX-License-Identifier: GPL-3.0-or-later -->
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>Arguments</name>
    <message>
        <source>--passes goes with read and read-bytes only</source>
        <translation>--passes goes with read and read-bytes only</translation>
    </message>
    <message>
        <source>--passes: not a number of reads (1 .. %1): </source>
        <translation>--passes: not a number of reads (1 .. %1): </translation>
    </message>
    <message>
        <source>--hex goes with compare only</source>
        <translation>--hex goes with compare only</translation>
    </message>
    <message>
        <source>: one side at most is the chip (two reads: read --passes 2 FILE)</source>
        <translation>: one side at most is the chip (two reads: read --passes 2 FILE)</translation>
    </message>
    <message>
        <source>--format: not an image format (raw, ihex, srec): %1</source>
        <translation>--format: not an image format (raw, ihex, srec): %1</translation>
    </message>
    <message>
        <source>--format goes with read, read-bytes, write, verify, compare and program only</source>
        <translation>--format goes with read, read-bytes, write, verify, compare and program only</translation>
    </message>
    <message>
        <source>--resume goes with read-bytes only: a read by the stream always starts at address 0</source>
        <translation>--resume goes with read-bytes only: a read by the stream always starts at address 0</translation>
    </message>
    <message>
        <source>usage: chipflash-cli [options] COMMAND [ARGUMENTS]
Reads, writes and erases a flash chip through the programmer on a serial port.

Commands:
  program FILE           erase the chip, check it is blank, write FILE and
                         verify it, after a question (--yes: none)
  read FILE              read the chip into FILE as one stream
  read-bytes FILE        read the chip into FILE address by address
  write FILE             write FILE to the chip, then read it back and compare
  verify FILE            read the chip and compare it with FILE
  blank-check            read the chip: is every byte 0xFF?
  erase                  erase the whole chip and wait for the programmer
  erase-sector ADDR      erase the sector that holds ADDR
  read-byte ADDR         read one byte
  write-byte ADDR VALUE  write one byte, then read it back and compare
  set-size               tell the programmer the chip size (--size)
  send B1 [... B9]       send a frame of 1 to 9 bytes (bytes 1..9; missing ones
                         are 0) with its marks and check byte, and print the
                         programmer's reply
  compare A B            compare two images, either of them "chip" for a read
                         of the chip: where they differ and what that points to

Options:
  --port PORT            the port (ttyUSB0, /dev/pts/3); default: comport.ini
  --baud N               the line speed; default: comport.ini, else 57600
  --size SIZE            chip size: 32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit
                         2Mbit 4Mbit, 4KB .. 512KB (1 KB = 1024 bytes), or
                         4096 .. 524288 bytes; a bare K or M is refused (32K:
                         32 Kbit or 32 KB?). Given, it is sent to the
                         programmer before a command that reads or writes the
                         chip; left out, the size is 4Mbit and the programmer is
                         not told (it keeps the size it has)
  --no-set-size          do not send --size to the programmer
  --no-verify            write: do not read the chip back; write-byte: do not
                         read the byte back
  --yes                  program: erase and write without asking
  --format FORMAT        the image file's format: raw, ihex (Intel HEX) or srec
                         (S-record); default: by the extension (.hex .ihx,
                         .s19 .s28 .s37 .srec .mot), else by the content when
                         reading, else raw
  --passes N             read, read-bytes: read until two reads in a row agree,
                         at most N reads (default 1); nothing is saved otherwise
  --resume               read-bytes: go on from where an earlier read-bytes into
                         the same FILE on the same --size ended early (what it
                         read is kept in FILE.partial-ADDRESS-of-SIZE until the
                         read is whole); a read by the stream cannot go on
  --hex                  compare: the differing rows side by side, 16 bytes a
                         row, differing bytes marked with *
  --quiet                no progress, and only errors (read-byte still prints
                         its byte)
  --json                 print one line of JSON when the command ends: what it
                         did and how it went (man chipflash-cli); the other
                         lines go to stderr
  -h, --help             show this text
  -v, --version          show the version
  --lang LANGUAGE        ru: the original texts, en: English; default: the locale's

Addresses and values are decimal, or hex after $, x or 0x. The line settings
come from the window's comport.ini (%1).
Ctrl+C (SIGINT), SIGTERM, SIGHUP and a closed output stop what runs and reset
the programmer; nothing half-read is saved as FILE (read-bytes keeps it in its
partial file, for --resume).
Exit status: 0 done, 1 failed (the reason is the last line), 2 usage error;
compare: 0 equal, 1 not.
</source>
        <translation>usage: chipflash-cli [options] COMMAND [ARGUMENTS]
Reads, writes and erases a flash chip through the programmer on a serial port.

Commands:
  program FILE           erase the chip, check it is blank, write FILE and
                         verify it, after a question (--yes: none)
  read FILE              read the chip into FILE as one stream
  read-bytes FILE        read the chip into FILE address by address
  write FILE             write FILE to the chip, then read it back and compare
  verify FILE            read the chip and compare it with FILE
  blank-check            read the chip: is every byte 0xFF?
  erase                  erase the whole chip and wait for the programmer
  erase-sector ADDR      erase the sector that holds ADDR
  read-byte ADDR         read one byte
  write-byte ADDR VALUE  write one byte, then read it back and compare
  set-size               tell the programmer the chip size (--size)
  send B1 [... B9]       send a frame of 1 to 9 bytes (bytes 1..9; missing ones
                         are 0) with its marks and check byte, and print the
                         programmer's reply
  compare A B            compare two images, either of them "chip" for a read
                         of the chip: where they differ and what that points to

Options:
  --port PORT            the port (ttyUSB0, /dev/pts/3); default: comport.ini
  --baud N               the line speed; default: comport.ini, else 57600
  --size SIZE            chip size: 32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit
                         2Mbit 4Mbit, 4KB .. 512KB (1 KB = 1024 bytes), or
                         4096 .. 524288 bytes; a bare K or M is refused (32K:
                         32 Kbit or 32 KB?). Given, it is sent to the
                         programmer before a command that reads or writes the
                         chip; left out, the size is 4Mbit and the programmer is
                         not told (it keeps the size it has)
  --no-set-size          do not send --size to the programmer
  --no-verify            write: do not read the chip back; write-byte: do not
                         read the byte back
  --yes                  program: erase and write without asking
  --format FORMAT        the image file's format: raw, ihex (Intel HEX) or srec
                         (S-record); default: by the extension (.hex .ihx,
                         .s19 .s28 .s37 .srec .mot), else by the content when
                         reading, else raw
  --passes N             read, read-bytes: read until two reads in a row agree,
                         at most N reads (default 1); nothing is saved otherwise
  --resume               read-bytes: go on from where an earlier read-bytes into
                         the same FILE on the same --size ended early (what it
                         read is kept in FILE.partial-ADDRESS-of-SIZE until the
                         read is whole); a read by the stream cannot go on
  --hex                  compare: the differing rows side by side, 16 bytes a
                         row, differing bytes marked with *
  --quiet                no progress, and only errors (read-byte still prints
                         its byte)
  --json                 print one line of JSON when the command ends: what it
                         did and how it went (man chipflash-cli); the other
                         lines go to stderr
  -h, --help             show this text
  -v, --version          show the version
  --lang LANGUAGE        ru: the original texts, en: English; default: the locale's

Addresses and values are decimal, or hex after $, x or 0x. The line settings
come from the window's comport.ini (%1).
Ctrl+C (SIGINT), SIGTERM, SIGHUP and a closed output stop what runs and reset
the programmer; nothing half-read is saved as FILE (read-bytes keeps it in its
partial file, for --resume).
Exit status: 0 done, 1 failed (the reason is the last line), 2 usage error;
compare: 0 equal, 1 not.
</translation>
    </message>
</context>
<context>
    <name>ChipSize</name>
    <message>
        <source>write %1 or %2</source>
        <translation>write %1 or %2</translation>
    </message>
    <message>
        <source>write %1</source>
        <translation>write %1</translation>
    </message>
    <message>
        <source>neither is a chip size</source>
        <translation>neither is a chip size</translation>
    </message>
    <message>
        <source>%1 could be %2 %3 (%4 bytes) or %2 %5 (%6 bytes): %7</source>
        <translation>%1 could be %2 %3 (%4 bytes) or %2 %5 (%6 bytes): %7</translation>
    </message>
</context>
<context>
    <name>Cli</name>
    <message>
        <source>(try chipflash-cli --help)</source>
        <translation>(try chipflash-cli --help)</translation>
    </message>
</context>
<context>
    <name>Cmdline</name>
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
        <source>Try 'chipflash --help' for more information.</source>
        <translation>Try 'chipflash --help' for more information.</translation>
    </message>
    <message>
        <source>unexpected argument '%1'.</source>
        <translation>unexpected argument '%1'.</translation>
    </message>
    <message>
        <source>--port needs a port name.</source>
        <translation>--port needs a port name.</translation>
    </message>
    <message>
        <source>--size '%1' is not a chip size (%2).</source>
        <translation>--size '%1' is not a chip size (%2).</translation>
    </message>
    <message>
        <source>--lang '%1' is not a language there is a translation for (%2).</source>
        <translation>--lang '%1' is not a language there is a translation for (%2).</translation>
    </message>
    <message>
        <source>no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).</source>
        <translation>no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).</translation>
    </message>
    <message>
        <source>the display %1 (DISPLAY) does not answer: no window can be opened there.</source>
        <translation>the display %1 (DISPLAY) does not answer: no window can be opened there.</translation>
    </message>
    <message>
        <source>32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit 2Mbit 4Mbit, 4KB..512KB, or a byte count 4096..524288 that is a power of two</source>
        <translation>32Kbit 64Kbit 128Kbit 256Kbit 512Kbit 1Mbit 2Mbit 4Mbit, 4KB..512KB, or a byte count 4096..524288 that is a power of two</translation>
    </message>
    <message>
        <source>Show the window in this language (ru: the original texts, en: English) instead of the locale's or the one chosen in %1.</source>
        <translation>Show the window in this language (ru: the original texts, en: English) instead of the locale's or the one chosen in %1.</translation>
    </message>
</context>
<context>
    <name>Compare</name>
    <message>
        <source>1 byte</source>
        <translation>1 byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>Differing ranges: %1</source>
        <translation>Differing ranges: %1</translation>
    </message>
    <message>
        <source>, and %1 more</source>
        <translation>, and %1 more</translation>
    </message>
    <message>
        <source>The chip repeats itself every %1: it is smaller than the chosen size (%2).</source>
        <translation>The chip repeats itself every %1: it is smaller than the chosen size (%2).</translation>
    </message>
    <message>
        <source>From %1 on the chip is blank (0xFF) where the file has data: the write stopped early, or the chip is smaller than the chosen size (%2).</source>
        <translation>From %1 on the chip is blank (0xFF) where the file has data: the write stopped early, or the chip is smaller than the chosen size (%2).</translation>
    </message>
    <message>
        <source>%1 with bits set that the file has clear (first at %2: chip %3, file %4): a bad cell, a bad contact or a wrong chip size.</source>
        <translation>%1 with bits set that the file has clear (first at %2: chip %3, file %4): a bad cell, a bad contact or a wrong chip size.</translation>
    </message>
    <message>
        <source>%1 lacking only bits that the file has set, as on a chip that was not erased.</source>
        <translation>%1 lacking only bits that the file has set, as on a chip that was not erased.</translation>
    </message>
    <message>
        <source>Before %1 every differing byte lacks only bits that the file has set: the chip was not erased before the write? Program it (erase, then write), or erase it and write again.</source>
        <translation>Before %1 every differing byte lacks only bits that the file has set: the chip was not erased before the write? Program it (erase, then write), or erase it and write again.</translation>
    </message>
    <message>
        <source>Every differing byte lacks only bits that the file has set: the chip was not erased before the write? Program it (erase, then write), or erase it and write again.</source>
        <translation>Every differing byte lacks only bits that the file has set: the chip was not erased before the write? Program it (erase, then write), or erase it and write again.</translation>
    </message>
    <message>
        <source>Compare FAILED at %1: %2 %3, %4 %5; %6</source>
        <translation>Compare FAILED at %1: %2 %3, %4 %5; %6</translation>
    </message>
    <message>
        <source>1 byte differs</source>
        <translation>1 byte differs</translation>
    </message>
    <message>
        <source>%1 bytes differ</source>
        <translation>%1 bytes differ</translation>
    </message>
    <message>
        <source>%1 has %2, %3 %4</source>
        <translation>%1 has %2, %3 %4</translation>
    </message>
    <message>
        <source>Compare FAILED: %1</source>
        <translation>Compare FAILED: %1</translation>
    </message>
    <message>
        <source>Compare OK %1 byte</source>
        <translation>Compare OK %1 byte</translation>
    </message>
    <message>
        <source>address</source>
        <translation>address</translation>
    </message>
    <message>
        <source>Size %1 Byte sent to the programmer</source>
        <translation>Size %1 Byte sent to the programmer</translation>
    </message>
    <message>
        <source>Erase the chip and program it with %1? [y/N] </source>
        <translation>Erase the chip and program it with %1? [y/N] </translation>
    </message>
    <message>
        <source>program: not confirmed; nothing was sent</source>
        <translation>program: not confirmed; nothing was sent</translation>
    </message>
    <message>
        <source>Reply %1 %2 %3: "%4"</source>
        <translation>Reply %1 %2 %3: "%4"</translation>
    </message>
    <message>
        <source>Verify OK %1 holds %2</source>
        <translation>Verify OK %1 holds %2</translation>
    </message>
    <message>
        <source>Verify FAILED at %1: chip %2, written %3</source>
        <translation>Verify FAILED at %1: chip %2, written %3</translation>
    </message>
    <message>
        <source>; the byte was not erased: erase its sector first</source>
        <translation>; the byte was not erased: erase its sector first</translation>
    </message>
    <message>
        <source> (no reply within %1 s)</source>
        <translation> (no reply within %1 s)</translation>
    </message>
    <message>
        <source>%1% of the bytes differ (%2 of %3)</source>
        <translation>%1% of the bytes differ (%2 of %3)</translation>
    </message>
    <message>
        <source>The file is not this chip's image, it seems: %1, all over and with no pattern.</source>
        <translation>The file is not this chip's image, it seems: %1, all over and with no pattern.</translation>
    </message>
    <message>
        <source>%1 and %2 are different images, it seems: %3, all over and with no pattern.</source>
        <translation>%1 and %2 are different images, it seems: %3, all over and with no pattern.</translation>
    </message>
    <message>
        <source>%1 repeats itself every %2; %3 does not.</source>
        <translation>%1 repeats itself every %2; %3 does not.</translation>
    </message>
    <message>
        <source>From %1 on %2 is blank (0xFF) where %3 has data.</source>
        <translation>From %1 on %2 is blank (0xFF) where %3 has data.</translation>
    </message>
    <message>
        <source>%1 with bits set in %2 that %3 has clear (first at %4: %2 %5, %3 %6).</source>
        <translation>%1 with bits set in %2 that %3 has clear (first at %4: %2 %5, %3 %6).</translation>
    </message>
    <message>
        <source>%1 lacking only bits that %2 has set.</source>
        <translation>%1 lacking only bits that %2 has set.</translation>
    </message>
    <message>
        <source>Before %1 every differing byte of %2 lacks only bits that %3 has set.</source>
        <translation>Before %1 every differing byte of %2 lacks only bits that %3 has set.</translation>
    </message>
    <message>
        <source>Every differing byte of %1 lacks only bits that %2 has set.</source>
        <translation>Every differing byte of %1 lacks only bits that %2 has set.</translation>
    </message>
    <message>
        <source>read-bytes --resume into the same file, on the same size, goes on from there</source>
        <translation>read-bytes --resume into the same file, on the same size, goes on from there</translation>
    </message>
    <message>
        <source>%1 keeps an earlier read that stopped at %2: --resume goes on from there; this read starts from the start and replaces it</source>
        <translation>%1 keeps an earlier read that stopped at %2: --resume goes on from there; this read starts from the start and replaces it</translation>
    </message>
    <message>
        <source>Nothing kept to go on from: reading from the start</source>
        <translation>Nothing kept to go on from: reading from the start</translation>
    </message>
</context>
<context>
    <name>Errors</name>
    <message>
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message>
        <source>'%1' is not a valid integer value</source>
        <translation>'%1' is not a valid integer value</translation>
    </message>
    <message>
        <source>Failed to load settings</source>
        <translation>Failed to load settings</translation>
    </message>
    <message>
        <source>Failed to store settings</source>
        <translation>Failed to store settings</translation>
    </message>
    <message>
        <source>not a regular file</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>the lock file is not a regular file</source>
        <translation>the lock file is not a regular file</translation>
    </message>
    <message>
        <source>a value with a line break cannot be stored</source>
        <translation>a value with a line break cannot be stored</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>cannot create the folder %1</translation>
    </message>
    <message>
        <source>Cannot save %1: %2</source>
        <translation>Cannot save %1: %2</translation>
    </message>
    <message>
        <source>Com port is not open</source>
        <translation>Com port is not open</translation>
    </message>
    <message>
        <source>another program has held %1 for more than %2 s; nothing was stored</source>
        <translation>another program has held %1 for more than %2 s; nothing was stored</translation>
    </message>
    <message>
        <source>Cannot save %1 (a link to %2): %3</source>
        <translation>Cannot save %1 (a link to %2): %3</translation>
    </message>
    <message>
        <source>'%1' is not a byte (0 .. 255)</source>
        <translation>'%1' is not a byte (0 .. 255)</translation>
    </message>
</context>
<context>
    <name>HexView</name>
    <message>
        <source>%1–%2  %3</source>
        <translation>%1–%2  %3</translation>
    </message>
    <message>
        <source>The image cannot be changed while it is being written to the chip</source>
        <translation>The image cannot be changed while it is being written to the chip</translation>
    </message>
    <message>
        <source>The hex column takes the digits 0 to 9 and A to F</source>
        <translation>The hex column takes the digits 0 to 9 and A to F</translation>
    </message>
    <message>
        <source>"%1" is not in the text column's code page (1251)</source>
        <translation>"%1" is not in the text column's code page (1251)</translation>
    </message>
    <message>
        <source>"%1" is not ASCII, in which the text column shows bytes now ("1251 text" shows code page 1251)</source>
        <translation>"%1" is not ASCII, in which the text column shows bytes now ("1251 text" shows code page 1251)</translation>
    </message>
</context>
<context>
    <name>Images</name>
    <message>
        <source>line %1: %2</source>
        <translation>line %1: %2</translation>
    </message>
    <message>
        <source>the record at %1 lies beyond the chip (%2 bytes)</source>
        <translation>the record at %1 lies beyond the chip (%2 bytes)</translation>
    </message>
    <message>
        <source>the record at %1 overlaps an earlier one</source>
        <translation>the record at %1 overlaps an earlier one</translation>
    </message>
    <message>
        <source>data after the end record</source>
        <translation>data after the end record</translation>
    </message>
    <message>
        <source>not an Intel HEX record</source>
        <translation>not an Intel HEX record</translation>
    </message>
    <message>
        <source>the record's length does not match its byte count</source>
        <translation>the record's length does not match its byte count</translation>
    </message>
    <message>
        <source>bad checksum</source>
        <translation>bad checksum</translation>
    </message>
    <message>
        <source>the record's length does not suit its type</source>
        <translation>the record's length does not suit its type</translation>
    </message>
    <message>
        <source>record type %1 is not supported</source>
        <translation>record type %1 is not supported</translation>
    </message>
    <message>
        <source>the end record is missing</source>
        <translation>the end record is missing</translation>
    </message>
    <message>
        <source>not an S-record</source>
        <translation>not an S-record</translation>
    </message>
    <message>
        <source>record type S%1 is not supported</source>
        <translation>record type S%1 is not supported</translation>
    </message>
    <message>
        <source>the count record says %1 data records, %2 came before it</source>
        <translation>the count record says %1 data records, %2 came before it</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>No such file or directory</source>
        <translation>No such file or directory</translation>
    </message>
    <message>
        <source>Is a directory</source>
        <translation>Is a directory</translation>
    </message>
    <message>
        <source>Not a regular file</source>
        <translation>Not a regular file</translation>
    </message>
    <message>
        <source>Nothing was sent to the programmer.</source>
        <translation>Nothing was sent to the programmer.</translation>
    </message>
    <message>
        <source>Cannot read %1: %2</source>
        <translation>Cannot read %1: %2</translation>
    </message>
    <message>
        <source>%1 is larger than the chip: %2 bytes, the chip %3</source>
        <translation>%1 is larger than the chip: %2 bytes, the chip %3</translation>
    </message>
    <message>
        <source>%1 is empty</source>
        <translation>%1 is empty</translation>
    </message>
    <message>
        <source>%1 holds no data record</source>
        <translation>%1 holds no data record</translation>
    </message>
    <message>
        <source>Chip images (*.bin *.rom *.hex *.ihx *.s19 *.s28 *.s37 *.srec *.mot)</source>
        <translation>Chip images (*.bin *.rom *.hex *.ihx *.s19 *.s28 *.s37 *.srec *.mot)</translation>
    </message>
    <message>
        <source>All files (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>%1 looks like %2 text, but by its name it is raw bytes and is taken as such (a %3 name, or chipflash-cli --format %4, reads it as %2)</source>
        <translation>%1 looks like %2 text, but by its name it is raw bytes and is taken as such (a %3 name, or chipflash-cli --format %4, reads it as %2)</translation>
    </message>
    <message>
        <source>Intel HEX</source>
        <translation>Intel HEX</translation>
    </message>
    <message>
        <source>S-record</source>
        <translation>S-record</translation>
    </message>
</context>
<context>
    <name>SerialLine</name>
    <message>
        <source>Unable to open com port (win error code: %1)</source>
        <translation>Unable to open com port (win error code: %1)</translation>
    </message>
    <message>
        <source>SetCommState function failed (win error code: %1)</source>
        <translation>SetCommState function failed (win error code: %1)</translation>
    </message>
    <message>
        <source>WriteFile function failed (win error code: %1)</source>
        <translation>WriteFile function failed (win error code: %1)</translation>
    </message>
    <message>
        <source>%1 (pid %2) holds the port. Close it and try again.</source>
        <translation>%1 (pid %2) holds the port. Close it and try again.</translation>
    </message>
    <message>
        <source>A process</source>
        <translation>A process</translation>
    </message>
    <message>
        <source>Your user has no access to serial ports. Run: sudo usermod -aG dialout $USER, then log out and log in again.</source>
        <translation>Your user has no access to serial ports. Run: sudo usermod -aG dialout $USER, then log out and log in again.</translation>
    </message>
    <message>
        <source>Is the programmer plugged in? Check the port in Setup.</source>
        <translation>Is the programmer plugged in? Check the port in Setup.</translation>
    </message>
    <message>
        <source>Another program holds the port. Close it and try again.</source>
        <translation>Another program holds the port. Close it and try again.</translation>
    </message>
    <message>
        <source>This system offers 1.5 stop bits only with 5 data bits. Choose 1 or 2 stop bits.</source>
        <translation>This system offers 1.5 stop bits only with 5 data bits. Choose 1 or 2 stop bits.</translation>
    </message>
    <message>
        <source>With 5 data bits this system sends 1.5 stop bits for 2. Choose 1 or 1.5 stop bits.</source>
        <translation>With 5 data bits this system sends 1.5 stop bits for 2. Choose 1 or 1.5 stop bits.</translation>
    </message>
    <message>
        <source>The port name holds a control character. Choose the port again in Setup.</source>
        <translation>The port name holds a control character. Choose the port again in Setup.</translation>
    </message>
</context>
<context>
    <name>Session</name>
    <message>
        <source>Read byte %1   [0x%2]   [%3]</source>
        <translation>Read byte %1   [0x%2]   [%3]</translation>
    </message>
    <message>
        <source>Verify FAILED at %1: chip %2, file %3; %4</source>
        <translation>Verify FAILED at %1: chip %2, file %3; %4</translation>
    </message>
    <message>
        <source>byte differs</source>
        <translation>byte differs</translation>
    </message>
    <message>
        <source>bytes differ</source>
        <translation>bytes differ</translation>
    </message>
    <message>
        <source>the file has %1 byte, the chip %2</source>
        <translation>the file has %1 byte, the chip %2</translation>
    </message>
    <message>
        <source>Verify FAILED: %1</source>
        <translation>Verify FAILED: %1</translation>
    </message>
    <message>
        <source>Verify OK %1 byte</source>
        <translation>Verify OK %1 byte</translation>
    </message>
    <message>
        <source>Blank %1 byte</source>
        <translation>Blank %1 byte</translation>
    </message>
    <message>
        <source>Not blank at %1: %2; %3</source>
        <translation>Not blank at %1: %2; %3</translation>
    </message>
    <message>
        <source>byte not blank</source>
        <translation>byte not blank</translation>
    </message>
    <message>
        <source>bytes not blank</source>
        <translation>bytes not blank</translation>
    </message>
    <message>
        <source>Checksum %1 byte  CRC-32 %2  SHA-256 %3</source>
        <extracomment>The window puts "SHA-256 %3" on a line of its own: keep it at the end, after two blanks.</extracomment>
        <translation>Checksum %1 byte  CRC-32 %2  SHA-256 %3</translation>
    </message>
    <message>
        <source>New size %1 Byte  %2 bit</source>
        <translation>New size %1 Byte  %2 bit</translation>
    </message>
    <message>
        <source>Break %1 byte</source>
        <translation>Break %1 byte</translation>
    </message>
    <message>
        <source>Нет связи %1 byte</source>
        <translation>No connection %1 byte</translation>
    </message>
    <message>
        <source>Сообщение: Превышено число байт &gt;524288. Stop write. %1 byte</source>
        <translation>Message: more than 524288 bytes written. Stop write. %1 byte</translation>
    </message>
    <message>
        <source>reset mega</source>
        <translation>reset mega</translation>
    </message>
    <message>
        <source>ErrCrc NewSend Attempt %1</source>
        <translation>ErrCrc NewSend Attempt %1</translation>
    </message>
    <message>
        <source>Break подрят 10 ErrCrc%1 byte</source>
        <translation>Break: 10 ErrCrc in a row %1 byte</translation>
    </message>
    <message>
        <source>%1 B/s</source>
        <translation>%1 B/s</translation>
    </message>
    <message>
        <source>%1 KB/s</source>
        <translation>%1 KB/s</translation>
    </message>
    <message>
        <source>%1  %2 left</source>
        <translation>%1  %2 left</translation>
    </message>
    <message>
        <source>Читать по байтно</source>
        <translation>Read byte by byte</translation>
    </message>
    <message>
        <source>Read in File</source>
        <translation>Read in File</translation>
    </message>
    <message>
        <source>Не получен ответ. Stop. </source>
        <translation>No answer received. Stop. </translation>
    </message>
    <message>
        <source>Save to File %1 Size %2</source>
        <translation>Save to File %1 Size %2</translation>
    </message>
    <message>
        <source>Error crc</source>
        <translation>Error crc</translation>
    </message>
    <message>
        <source>Test OK</source>
        <translation>Test OK</translation>
    </message>
    <message>
        <source>Receive Break </source>
        <translation>Receive Break </translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>write </source>
        <translation>write </translation>
    </message>
    <message>
        <source>crc ; %1 Byte</source>
        <translation>crc ; %1 Byte</translation>
    </message>
    <message>
        <source>Size %1</source>
        <translation>Size %1</translation>
    </message>
    <message>
        <source>Ok %1 Byte  %2 bit</source>
        <translation>Ok %1 Byte  %2 bit</translation>
    </message>
    <message>
        <source>Waiting for the programmer</source>
        <translation>Waiting for the programmer</translation>
    </message>
    <message>
        <source>Reads %1 and %2 agree</source>
        <translation>Reads %1 and %2 agree</translation>
    </message>
    <message>
        <source>Reads %1 and %2 differ at %3: reading again</source>
        <translation>Reads %1 and %2 differ at %3: reading again</translation>
    </message>
    <message>
        <source>Not saved: no two reads in a row agree in %1 reads; %2 changed between reads (bits %3, first at %4): a loose contact or a failing chip?</source>
        <translation>Not saved: no two reads in a row agree in %1 reads; %2 changed between reads (bits %3, first at %4): a loose contact or a failing chip?</translation>
    </message>
    <message>
        <source>Not saved: no two reads in a row agree in %1 reads; the chip size changed between them</source>
        <translation>Not saved: no two reads in a row agree in %1 reads; the chip size changed between them</translation>
    </message>
    <message>
        <source>The image is %1 bytes, the chip %2: the rest of the chip is not compared</source>
        <translation>The image is %1 bytes, the chip %2: the rest of the chip is not compared</translation>
    </message>
    <message>
        <source>The image is %1 bytes, the chip %2: the rest of the chip is left as it is</source>
        <translation>The image is %1 bytes, the chip %2: the rest of the chip is left as it is</translation>
    </message>
    <message>
        <source>1 address</source>
        <translation>1 address</translation>
    </message>
    <message>
        <source>%1 addresses</source>
        <translation>%1 addresses</translation>
    </message>
    <message>
        <source>The image is %1 bytes, the chip %2: the rest of the chip is left erased</source>
        <translation>The image is %1 bytes, the chip %2: the rest of the chip is left erased</translation>
    </message>
    <message>
        <source>Program FAILED at the %1: %2</source>
        <translation>Program FAILED at the %1: %2</translation>
    </message>
    <message>
        <source>start</source>
        <translation>start</translation>
    </message>
    <message>
        <source>Erasing the chip (up to %1 s)</source>
        <translation>Erasing the chip (up to %1 s)</translation>
    </message>
    <message>
        <source>erase</source>
        <translation>erase</translation>
    </message>
    <message>
        <source>blank check</source>
        <translation>blank check</translation>
    </message>
    <message>
        <source>write</source>
        <translation>write</translation>
    </message>
    <message>
        <source>verify</source>
        <translation>verify</translation>
    </message>
    <message>
        <source>Program OK %1 byte: erased, blank, written and verified</source>
        <translation>Program OK %1 byte: erased, blank, written and verified</translation>
    </message>
    <message>
        <source>the programmer sent at least %1 bytes more than %2: its size is not %2</source>
        <translation>the programmer sent at least %1 bytes more than %2: its size is not %2</translation>
    </message>
    <message>
        <source>the programmer sent %1 bytes more than %2: %3</source>
        <translation>the programmer sent %1 bytes more than %2: %3</translation>
    </message>
    <message>
        <source>is its size %1?</source>
        <translation>is its size %1?</translation>
    </message>
    <message>
        <source>its size is not %1</source>
        <translation>its size is not %1</translation>
    </message>
    <message>
        <source>the programmer sent %1 bytes less than %2</source>
        <translation>the programmer sent %1 bytes less than %2</translation>
    </message>
    <message>
        <source>No answer from the programmer on %1 at %2 baud: check the port, the baud rate, and that the programmer is connected and powered</source>
        <translation>No answer from the programmer on %1 at %2 baud: check the port, the baud rate, and that the programmer is connected and powered</translation>
    </message>
    <message>
        <source>The size %1 Byte has not been sent to the programmer since the port opened</source>
        <translation>The size %1 Byte has not been sent to the programmer since the port opened</translation>
    </message>
    <message>
        <source>The programmer answered the reset %1, not "O"</source>
        <translation>The programmer answered the reset %1, not "O"</translation>
    </message>
    <message>
        <source>the programmer answered %1</source>
        <translation>the programmer answered %1</translation>
    </message>
    <message>
        <source>The answer to the read was cut short: its byte did not come</source>
        <translation>The answer to the read was cut short: its byte did not come</translation>
    </message>
    <message>
        <source>%1 Mbit</source>
        <translation>%1 Mbit</translation>
    </message>
    <message>
        <source>%1 Kbit</source>
        <translation>%1 Kbit</translation>
    </message>
    <message>
        <source>the second half is a copy of the first: is the chip %1?</source>
        <translation>the second half is a copy of the first: is the chip %1?</translation>
    </message>
    <message>
        <source>both rejects and accepts it</source>
        <translation>both rejects and accepts it</translation>
    </message>
    <message>
        <source>has bytes in front of a rejection</source>
        <translation>has bytes in front of a rejection</translation>
    </message>
    <message>
        <source>The answer to the block at %1 (%2) %3: the chip may or may not hold it. Stop write: erase the chip and write again</source>
        <translation>The answer to the block at %1 (%2) %3: the chip may or may not hold it. Stop write: erase the chip and write again</translation>
    </message>
    <message>
        <source>the stream came too slowly: %1 bytes in %2 s at %3 baud</source>
        <translation>the stream came too slowly: %1 bytes in %2 s at %3 baud</translation>
    </message>
    <message>
        <source>The programmer answered "%1" to the reset, not "O": nothing was written</source>
        <translation>The programmer answered "%1" to the reset, not "O": nothing was written</translation>
    </message>
    <message>
        <source>%1 was kept by a read of a %2-byte chip, not of this %3-byte one: not used, and left as it is</source>
        <translation>%1 was kept by a read of a %2-byte chip, not of this %3-byte one: not used, and left as it is</translation>
    </message>
    <message>
        <source>%1 was kept by a read that reads until two reads agree (Read twice): not used by a single read, and left as it is</source>
        <translation>%1 was kept by a read that reads until two reads agree (Read twice): not used by a single read, and left as it is</translation>
    </message>
    <message>
        <source>%1 was kept by read %2 of a read, more than the %3 reads this one takes: not used, and left as it is</source>
        <translation>%1 was kept by read %2 of a read, more than the %3 reads this one takes: not used, and left as it is</translation>
    </message>
    <message>
        <source>%1 holds %2 bytes, not the %3 its name says: not used</source>
        <translation>%1 holds %2 bytes, not the %3 its name says: not used</translation>
    </message>
    <message>
        <source>%1 no longer holds what its name says (%2): reading from the start</source>
        <translation>%1 no longer holds what its name says (%2): reading from the start</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 bytes</translation>
    </message>
    <message>
        <source>What was read cannot be kept beside the file: %1</source>
        <translation>What was read cannot be kept beside the file: %1</translation>
    </message>
    <message>
        <source>read byte by byte into the same file again to go on from there</source>
        <translation>read byte by byte into the same file again to go on from there</translation>
    </message>
    <message>
        <source>The first %1 bytes (up to %2) are kept in %3: %4</source>
        <translation>The first %1 bytes (up to %2) are kept in %3: %4</translation>
    </message>
    <message>
        <source>Read %1, and the first %2 bytes of read %3 (up to %4), are kept in %5: %6</source>
        <translation>Read %1, and the first %2 bytes of read %3 (up to %4), are kept in %5: %6</translation>
    </message>
    <message>
        <source>A read by the stream cannot go on from where it stopped: the programmer always streams the chip from address 0. Read it again, or byte by byte, which keeps what it read and can go on</source>
        <translation>A read by the stream cannot go on from where it stopped: the programmer always streams the chip from address 0. Read it again, or byte by byte, which keeps what it read and can go on</translation>
    </message>
    <message>
        <source>Not gone on from %1: the chip holds %2 at %3, the kept read %4. Another chip, or one that changed? %5 is left as it is; a read from the start replaces it</source>
        <translation>Not gone on from %1: the chip holds %2 at %3, the kept read %4. Another chip, or one that changed? %5 is left as it is; a read from the start replaces it</translation>
    </message>
    <message>
        <source>Going on from %1 with the bytes kept in %2</source>
        <translation>Going on from %1 with the bytes kept in %2</translation>
    </message>
    <message>
        <source>Going on with read %1 from %2, with what %3 keeps</source>
        <translation>Going on with read %1 from %2, with what %3 keeps</translation>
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
        <source>Takes effect when chipflash starts next</source>
        <translation>Takes effect when chipflash starts next</translation>
    </message>
    <message>
        <source>As the locale says</source>
        <translation>As the locale says</translation>
    </message>
    <message>
        <source>Language (next start)</source>
        <translation>Language (next start)</translation>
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
    <message>
        <source>Sends the frame the nine boxes make</source>
        <translation>Sends the frame the nine boxes make</translation>
    </message>
    <message>
        <source>Hex view</source>
        <translation>Hex view</translation>
    </message>
    <message>
        <source>Show the last image read from the chip, byte by byte</source>
        <translation>Show the last image read from the chip, byte by byte</translation>
    </message>
    <message>
        <source>Read twice</source>
        <translation>Read twice</translation>
    </message>
    <message>
        <source>Read the chip until two reads agree, and save only then</source>
        <translation>Read the chip until two reads agree, and save only then</translation>
    </message>
    <message>
        <source>read, not saved</source>
        <translation>read, not saved</translation>
    </message>
    <message>
        <source>read into %1</source>
        <translation>read into %1</translation>
    </message>
    <message>
        <source>read back to verify %1</source>
        <translation>read back to verify %1</translation>
    </message>
    <message>
        <source>read for the blank check</source>
        <translation>read for the blank check</translation>
    </message>
    <message>
        <source>read to compare with %1</source>
        <translation>read to compare with %1</translation>
    </message>
    <message>
        <source>%1 byte </source>
        <translation>%1 byte </translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Erase the chip, check that it is blank, write a file and verify it</source>
        <translation>Erase the chip, check that it is blank, write a file and verify it</translation>
    </message>
    <message>
        <source>Erase the chip and program it with %1?</source>
        <translation>Erase the chip and program it with %1?</translation>
    </message>
    <message>
        <source>Choose the chip's size in the list, send it to the programmer with "%1" and read again.</source>
        <translation>Choose the chip's size in the list, send it to the programmer with "%1" and read again.</translation>
    </message>
    <message>
        <source>Write %1 to the chip without erasing it first?</source>
        <translation>Write %1 to the chip without erasing it first?</translation>
    </message>
    <message>
        <source>An earlier byte-by-byte read into %1 stopped at %2; the %3 bytes it read are kept in %4.

Go on from %2?

No reads the chip from the start, and what was kept is replaced.</source>
        <translation>An earlier byte-by-byte read into %1 stopped at %2; the %3 bytes it read are kept in %4.

Go on from %2?

No reads the chip from the start, and what was kept is replaced.</translation>
    </message>
    <message>
        <source>An earlier byte-by-byte read into %1, reading until two reads agree, stopped at %2 of read %3; what it read is kept in %4.

Go on from there?

No reads the chip from the start, and what was kept is replaced.</source>
        <translation>An earlier byte-by-byte read into %1, reading until two reads agree, stopped at %2 of read %3; what it read is kept in %4.

Go on from there?

No reads the chip from the start, and what was kept is replaced.</translation>
    </message>
</context>
<context>
    <name>TFormHex</name>
    <message>
        <source>Hex view</source>
        <translation>Hex view</translation>
    </message>
    <message>
        <source>Chip image</source>
        <translation>Chip image</translation>
    </message>
    <message>
        <source>Show the last image read from the chip</source>
        <translation>Show the last image read from the chip</translation>
    </message>
    <message>
        <source>Open file</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>Show a file's image</source>
        <translation>Show a file's image</translation>
    </message>
    <message>
        <source>Compare with file</source>
        <translation>Compare with file</translation>
    </message>
    <message>
        <source>Mark the bytes that differ from a file</source>
        <translation>Mark the bytes that differ from a file</translation>
    </message>
    <message>
        <source>Save image</source>
        <translation>Save image</translation>
    </message>
    <message>
        <source>Previous difference</source>
        <translation>Previous difference</translation>
    </message>
    <message>
        <source>Next difference</source>
        <translation>Next difference</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Go to</source>
        <translation>Go to</translation>
    </message>
    <message>
        <source>Go to the address typed (4096, $1000, 0x1000)</source>
        <translation>Go to the address typed (4096, $1000, 0x1000)</translation>
    </message>
    <message>
        <source>Differences</source>
        <translation>Differences</translation>
    </message>
    <message>
        <source>Saved %1 bytes to %2</source>
        <translation>Saved %1 bytes to %2</translation>
    </message>
    <message>
        <source>Not an address of the image: %1</source>
        <translation>Not an address of the image: %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No image read from the chip yet</source>
        <translation>No image read from the chip yet</translation>
    </message>
    <message>
        <source>%1, %2 bytes</source>
        <translation>%1, %2 bytes</translation>
    </message>
    <message>
        <source>Chip image (%1)</source>
        <translation>Chip image (%1)</translation>
    </message>
    <message>
        <source>; the same as %1</source>
        <translation>; the same as %1</translation>
    </message>
    <message>
        <source>; %1 bytes in %2 ranges differ from %3</source>
        <translation>; %1 bytes in %2 ranges differ from %3</translation>
    </message>
    <message>
        <source>; %1 has %2 bytes</source>
        <translation>; %1 has %2 bytes</translation>
    </message>
    <message>
        <source>Go to the previous differing byte</source>
        <translation>Go to the previous differing byte</translation>
    </message>
    <message>
        <source>Go to the next differing byte</source>
        <translation>Go to the next differing byte</translation>
    </message>
    <message>
        <source>More tools</source>
        <translation>More tools</translation>
    </message>
    <message>
        <source>1251 text</source>
        <translation>1251 text</translation>
    </message>
    <message>
        <source>Checksums</source>
        <translation>Checksums</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>F&amp;ind</source>
        <translation>F&amp;ind</translation>
    </message>
    <message>
        <source>Image</source>
        <translation>Image</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>Save the image shown to a file: raw, Intel HEX or S-record by its extension</source>
        <translation>Save the image shown to a file: raw, Intel HEX or S-record by its extension</translation>
    </message>
    <message>
        <source>Program</source>
        <translation>Program</translation>
    </message>
    <message>
        <source>Erase the chip, check that it is blank, write the image shown and verify it</source>
        <translation>Erase the chip, check that it is blank, write the image shown and verify it</translation>
    </message>
    <message>
        <source>Write</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Write the image shown over an erased chip</source>
        <translation>Write the image shown over an erased chip</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>Take the last change back</source>
        <translation>Take the last change back</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>Make the change taken back again</source>
        <translation>Make the change taken back again</translation>
    </message>
    <message>
        <source>Copy as hex</source>
        <translation>Copy as hex</translation>
    </message>
    <message>
        <source>Copy the bytes selected as hex text</source>
        <translation>Copy the bytes selected as hex text</translation>
    </message>
    <message>
        <source>Copy as bytes</source>
        <translation>Copy as bytes</translation>
    </message>
    <message>
        <source>Copy the bytes selected as they are</source>
        <translation>Copy the bytes selected as they are</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Write the bytes copied over as many bytes from the current one</source>
        <translation>Write the bytes copied over as many bytes from the current one</translation>
    </message>
    <message>
        <source>Select all</source>
        <translation>Select all</translation>
    </message>
    <message>
        <source>Select the whole image</source>
        <translation>Select the whole image</translation>
    </message>
    <message>
        <source>Fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>Fill the bytes selected with one byte</source>
        <translation>Fill the bytes selected with one byte</translation>
    </message>
    <message>
        <source>Hex or text column</source>
        <translation>Hex or text column</translation>
    </message>
    <message>
        <source>Type in the other column: hex digits or text</source>
        <translation>Type in the other column: hex digits or text</translation>
    </message>
    <message>
        <source>Show, type and find the text column in code page 1251 instead of ASCII</source>
        <translation>Show, type and find the text column in code page 1251 instead of ASCII</translation>
    </message>
    <message>
        <source>Hex bytes</source>
        <translation>Hex bytes</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Find as</source>
        <translation>Find as</translation>
    </message>
    <message>
        <source>Type the bytes (DE AD BE EF) or the text to find; Enter finds them</source>
        <translation>Type the bytes (DE AD BE EF) or the text to find; Enter finds them</translation>
    </message>
    <message>
        <source>Find next</source>
        <translation>Find next</translation>
    </message>
    <message>
        <source>Find what the find box holds after the current byte</source>
        <translation>Find what the find box holds after the current byte</translation>
    </message>
    <message>
        <source>Find previous</source>
        <translation>Find previous</translation>
    </message>
    <message>
        <source>Find what the find box holds before the current byte</source>
        <translation>Find what the find box holds before the current byte</translation>
    </message>
    <message>
        <source>Show the CRC-32 and SHA-256 of the image and of the bytes selected</source>
        <translation>Show the CRC-32 and SHA-256 of the image and of the bytes selected</translation>
    </message>
    <message>
        <source>More menus</source>
        <translation>More menus</translation>
    </message>
    <message>
        <source>a newer image was read from the chip (%1): %2 shows it</source>
        <translation>a newer image was read from the chip (%1): %2 shows it</translation>
    </message>
    <message>
        <source>The image in the hex view (%1) has changes that were not saved. Throw them away?</source>
        <translation>The image in the hex view (%1) has changes that were not saved. Throw them away?</translation>
    </message>
    <message>
        <source>Nothing to find: type bytes in hex (DE AD BE EF)</source>
        <translation>Nothing to find: type bytes in hex (DE AD BE EF)</translation>
    </message>
    <message>
        <source>Nothing to find: type text of code page 1251</source>
        <translation>Nothing to find: type text of code page 1251</translation>
    </message>
    <message>
        <source>Nothing to find: type ASCII text ("1251 text" finds code page 1251)</source>
        <translation>Nothing to find: type ASCII text ("1251 text" finds code page 1251)</translation>
    </message>
    <message>
        <source>%1 is not found before %2</source>
        <translation>%1 is not found before %2</translation>
    </message>
    <message>
        <source>%1 is not found after %2</source>
        <translation>%1 is not found after %2</translation>
    </message>
    <message>
        <source>%1 found at %2</source>
        <translation>%1 found at %2</translation>
    </message>
    <message>
        <source>Select the bytes to fill first: Shift with the arrow keys, or the mouse</source>
        <translation>Select the bytes to fill first: Shift with the arrow keys, or the mouse</translation>
    </message>
    <message>
        <source>Fill %1–%2 (%3) with the byte, in hex:</source>
        <translation>Fill %1–%2 (%3) with the byte, in hex:</translation>
    </message>
    <message>
        <source>Not a byte in hex: %1</source>
        <translation>Not a byte in hex: %1</translation>
    </message>
    <message>
        <source>Type two hex digits, FF for an erased byte.</source>
        <translation>Type two hex digits, FF for an erased byte.</translation>
    </message>
    <message>
        <source>Filled %1 from %2 with %3</source>
        <translation>Filled %1 from %2 with %3</translation>
    </message>
    <message>
        <source>Copied %1 from %2</source>
        <translation>Copied %1 from %2</translation>
    </message>
    <message>
        <source>The clipboard holds no bytes in hex to paste</source>
        <translation>The clipboard holds no bytes in hex to paste</translation>
    </message>
    <message>
        <source>The clipboard holds no text of code page 1251 to paste</source>
        <translation>The clipboard holds no text of code page 1251 to paste</translation>
    </message>
    <message>
        <source>The clipboard holds no ASCII text to paste</source>
        <translation>The clipboard holds no ASCII text to paste</translation>
    </message>
    <message>
        <source>The clipboard holds %1, the selection %2: a paste writes over as many bytes as it brings</source>
        <translation>The clipboard holds %1, the selection %2: a paste writes over as many bytes as it brings</translation>
    </message>
    <message>
        <source>%1 from %2 would run past the image's end</source>
        <translation>%1 from %2 would run past the image's end</translation>
    </message>
    <message>
        <source>Pasted %1 at %2</source>
        <translation>Pasted %1 at %2</translation>
    </message>
    <message>
        <source>chip image (%1)</source>
        <translation>chip image (%1)</translation>
    </message>
    <message>
        <source>%1, changed in the hex view</source>
        <translation>%1, changed in the hex view</translation>
    </message>
    <message>
        <source>CRC-32 %1  SHA-256 %2</source>
        <translation>CRC-32 %1  SHA-256 %2</translation>
    </message>
    <message>
        <source>Image, %1: %2</source>
        <translation>Image, %1: %2</translation>
    </message>
    <message>
        <source>Selection %1–%2, %3: %4</source>
        <translation>Selection %1–%2, %3: %4</translation>
    </message>
    <message>
        <source>; %1 changed</source>
        <translation>; %1 changed</translation>
    </message>
    <message>
        <source>, not saved</source>
        <translation>, not saved</translation>
    </message>
    <message>
        <source>, saved to %1</source>
        <translation>, saved to %1</translation>
    </message>
    <message>
        <source>; being written to the chip</source>
        <translation>; being written to the chip</translation>
    </message>
    <message>
        <source>Hex view: %1</source>
        <translation>Hex view: %1</translation>
    </message>
    <message>
        <source> (changed, not saved)</source>
        <translation> (changed, not saved)</translation>
    </message>
    <message>
        <source> (changed, saved to %1)</source>
        <translation> (changed, saved to %1)</translation>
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
    <message>
        <source>More tools</source>
        <translation>More tools</translation>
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
<context>
    <name>chipflash-cli</name>
    <message>
        <source>standard output: %1</source>
        <translation>standard output: %1</translation>
    </message>
    <message>
        <source>interrupted</source>
        <translation>interrupted</translation>
    </message>
    <message>
        <source>program erases the chip: give --yes, or run it on a terminal to be asked</source>
        <translation>program erases the chip: give --yes, or run it on a terminal to be asked</translation>
    </message>
</context>
</TS>
