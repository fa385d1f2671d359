// The words the program shows, kept in one place so every window layer and test
// uses exactly the same spelling.
#pragma once

namespace lumora::teks {

inline constexpr const char* kJudul = "Lumora";
inline constexpr const char* kMulai = "Mulai";
inline constexpr const char* kStop = "Stop";
inline constexpr const char* kNol = "00";
inline constexpr const char* kGagalJudul = "Error";
// Why the machine is kept from its idle sleep, where the desktop lists what holds it awake.
inline constexpr const char* kAlasanTerjaga = "Menghitung mundur sampai komputer dimatikan";
inline constexpr const char* kGagalPesan =
    "Shutdown tidak dapat dilanjutkan karena ada program bermasalah tidak dapat ditutup";

}  // namespace lumora::teks
