; A small application image for the firmware update tests, assembled with
;     gpasm down_3190_6.asm
; It starts above the boot loader (0x1100) and carries what a PIC assembler
; writes besides the program: configuration words (under the extended linear
; address 0x0030) and EEPROM data (under 0x00F0). Only the program belongs in
; the unit's image.

        list p=18f4550
        #include <p18f4550.inc>
        errorlevel -302

        config FOSC = HSPLL_HS, PLLDIV = 5, CPUDIV = OSC1_PLL2, USBDIV = 2
        config WDT = OFF, LVP = OFF, PBADEN = OFF, MCLRE = ON

        org 0x1100
start:  movlw 0x55
        movwf LATB, ACCESS
        clrf TRISB, ACCESS
loop:   incf LATB, F, ACCESS
        call wait
        bra loop

        org 0x1140
wait:   movlw 0xFF
        movwf 0x20, ACCESS
again:  decfsz 0x20, F, ACCESS
        bra again
        return

        org 0x1208
table:  db 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B
        db 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15

        org 0xF00000
        de "VESK", 0x01

        end
