// Every word the program shows or gives a screen reader, in this one place: both windows
// lay them out through layout.h, and the tests and the picture script read them from the
// layout.json the build writes from here, so a word is spelt once.
#pragma once

namespace lumora::teks {

// The window's title, and the banner's two lines.
inline constexpr const char* kJudul = "Lumora";
inline constexpr const char* kDibuatOleh = "Dibuat oleh tim Lumora";

// The labels that name the three pickers, in the order of lumora::Picker.
inline constexpr const char* kLabelPemilih[] = {"Jam", "Menit", "Detik"};

// The button's caption while idle and while counting, and a picker's text for none of
// its unit.
inline constexpr const char* kMulai = "Mulai";
inline constexpr const char* kStop = "Stop";
inline constexpr const char* kNol = "00";

// The picture strip's words: drawn on it, and what a screen reader names it.
inline constexpr const char* kGratis = "Freeware! No Cost!";

// The error message when the system refuses the power-off.
inline constexpr const char* kGagalJudul = "Error";
inline constexpr const char* kGagalPesan =
    "Shutdown tidak dapat dilanjutkan karena ada program bermasalah tidak dapat ditutup";

// The minimized title while counting: kSisaWaktu, then the three picker texts, each
// after the first set off by kPemisahWaktu.
inline constexpr const char* kSisaWaktu = "Sisa waktu = ";
inline constexpr const char* kPemisahWaktu = " : ";

// Why the machine is kept from its idle sleep, where the desktop lists what holds it awake.
inline constexpr const char* kAlasanTerjaga = "Menghitung mundur sampai komputer dimatikan";

}  // namespace lumora::teks
