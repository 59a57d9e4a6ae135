// CRackIpmb: the rack navigator, the one object through which the component talks to the
// rack. It owns the IPMB access library's function table, starts and stops the library's
// dispatch client, keeps the rack record and a per-chassis cache of component FRU areas,
// and offers the RackNav_ operations, which return a RACKNAVcode and never throw.
//
// Buffers: every decoder and walk over cached FRU areas is bounded by the real buffer, so a
// corrupt length byte yields a shorter or empty field, never an access outside the data.
// Threads: the navigator has no lock; the library serialises its own bus transactions.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "persist/class_registrar.h"
#include "rack/fru_cache.h"
#include "rack/racknav_codes.h"
#include "rack/xrb_ipmb_interface.h"
#include "vex/persist.h"
#include "vex/xml_object.h"
#include "vorlan/export.h"
#include "xrbipmb/xrbipmb.h"

// Fixed buffer sizes of the rack data.
inline constexpr int kRecordBufferSize = XRBIPMB_RECORD_BUFFER_SIZE;  // library records
inline constexpr int kScratchTextSize = 512;                          // scratch texts
inline constexpr int kFruItemSize = 256;                              // one FRU item
inline constexpr int kComponentKeySize = 9;  // type byte, 4 + 1 + 2 digits, terminator

// Process-wide flag cleared by the dispatch client's termination handler.
extern std::atomic<bool> g_bDispatchStarted;

class VORLAN_EXPORT CRackIpmb : public Persistent {
  public:
    CRackIpmb();
    // Copies the rack picture and starts a dispatcher of its own (see the .cpp).
    CRackIpmb(const CRackIpmb& other);
    CRackIpmb& operator=(const CRackIpmb&) = delete;
    // Restores the library's caching mode and stops the dispatch client when started.
    ~CRackIpmb() override;

    void ReadAndWrite(ptstream& stream, direction dir, unsigned int version) override;
    void CopyFromPointer(const Persistent* other) override;
    const char* GetRealClassName() const override { return "CRackIpmb"; }
    Persistent* CreateCopy() const override { return new CRackIpmb(*this); }

    // --- Library and dispatcher ------------------------------------------------------------
    int LoadDLLProvider();
    bool RackNav_IsDispatchStarted() const { return dispatchStarted; }
    RACKNAVcode RackNav_StartIpmbDispatcher();
    // Why the last RackNav_StartIpmbDispatcher that did not start failed, in the access
    // library's and the loader's words; empty when it started.
    const std::string& StartFailure() const { return startFailure; }
    static void termination_handler(int reason);
    // True when the dispatch client has ended (its termination handler ran) since this
    // navigator started it: what the navigator had not read by then never will be.
    bool DispatchEndedSinceStart() const;
    static int alert_handler(int event, void* data);

    // --- Position, routes, raw requests, information queries --------------------------------
    RACKNAVcode RackNav_WhoAmI(uint16_t* chassisAddress, uint8_t* slot);
    int SetMyKestolAdress();
    RACKNAVcode RackNav_BuildTargetAddress(_RackAddress* address, int chassisIndex, int slave);
    RACKNAVcode DetermineTargetAddress(_RackAddress* address, int chassisIndex, int slave);
    static uint16_t DetermineTargetAddressHelper(int slave);
    RACKNAVcode RackNav_NetFunction(_FunctionArgs* args);
    RACKNAVcode RackNav_GetInfo(getinfoType type, char* buffer, int length, _RackAddress* address);
    int get_RackName(const rack* rackRecord, std::string& name);
    bool get_chassisName(uint16_t chassisAddress, sram_info& info);
    static uint8_t get_rack_i2c_addr(uint16_t chassisAddress, uint8_t slot);

    // --- Component keys --------------------------------------------------------------------
    // Writes at most kComponentKeySize bytes (key and terminator) into buffer.
    int create_key(char* buffer, uint16_t chassisAddress, uint8_t slot, ComponentType type);
    static int parse_key(const char* key, char* type, uint16_t* chassisAddress, uint8_t* slot);
    int key_to_addr(const char* key, int* hops, uint16_t* path, uint8_t* slot);
    static const char* ErrorString(int* (*valueOf)());
    void DumpRackInfo() {}

    // --- FRU field search, decoders and encoders -----------------------------------------
    static uint8_t* SearchFruData(uint8_t* area, int length, int start, uint8_t tag);
    static int ConvertToString(char* out, int outLength, const char* data, int length, int type);
    static int translate_from_binary(char* out, int outLength, const char* data, int length);
    static int translate_from_bcd_plus(char* out, int outLength, const char* data, int length);
    static int translate_from_six_bit_ascii(char* out, int outLength, const char* data, int length);
    static int translate_nothing(char* out, int outLength, const char* data, int length);
    static int translate_from_binary2(char* out, int outLength, const char* data, int length);
    // Text to FRU bytes into a kFruItemSize-byte buffer at out; -1 for an unknown mode, and
    // -(RACKNAV_TRANSLATED_DATA_TOO_LONG) when the bytes would not fit.
    static int TranslateString(char* out, const char* text, int length, dataMode mode);
    static int Translate2BCDPlus(char* out, const char* text, int length);
    static int Translate2SixBitASCII(char* out, const char* text, int length);
    static int TranslateNothing(char* out, const char* text, int length);
    static int Translate2Binary(char* out, const char* text, int length);
    static uint8_t CalculateChecksum(const uint8_t* data, int length);

    // --- Serial numbers ------------------------------------------------------------------
    int GetSerialNoFromKnownFRUData(int chassis, int component, uint8_t* out, int outLength);
    int UpdateSerialNoFromKnownFRUData(int chassis, int component, const uint8_t* text, int length);
    bool CmpSerialNoFromKnownRack(uint16_t address, const char* expected, char* out, int outLength);
    // The 128-byte cached board area after its serial field (type/length byte at
    // serialOffset, oldLength data bytes) became `field`: re-packed with the end marker,
    // zero padding to a multiple of 8 and the checksum, as the area format requires.
    static void RebuildBoardArea(uint8_t* area, int serialOffset, int oldLength,
                                 const uint8_t* field, int fieldLength);

    // --- FRU areas and EEPROM items --------------------------------------------------------
    // out: at least kScratchTextSize bytes (the library fills 3 bytes at out + 12 and up to
    // 256 area bytes at out + 15, or out + 18 for a board area).
    int RackNav_Get_FRU_Area(const char* key, void* out);
    int RackNav_Set_FRU_Area(const char* key, uint8_t value, uint8_t* data);
    int RackNav_ReadSramData(int hops, uint16_t* path, uint8_t instance, uint16_t offset, int count,
                             uint8_t* data);
    int RackNav_WriteSramData(int hops, uint16_t* path, uint8_t instance, uint16_t offset,
                              int count, uint8_t* data);
    RACKNAVcode RackNav_RequestEEPROM(_RequestArgs* args);
    RACKNAVcode UpdateItem(_RequestArgs* args, int* delta, char* data, int length);
    RACKNAVcode UpdateChecksum(_RequestArgs* args, int delta);

    // --- FRU cache filling -----------------------------------------------------------------
    int RackNav_GetComponentFruData(int chassis, uint16_t address);
    int RackNav_GetIpmbFruData(char kind, uint16_t address, uint8_t device, void* out,
                               uint32_t length);
    int RackNav_WriteIpmbFruData(char kind, uint16_t address, uint8_t device, void* data);
    int RackNav_Set_Cached_FRU(int mode);

    // --- Topology report -------------------------------------------------------------------
    int ProcessChassisObj(XmlObject& parent, const rack* rackRecord, int index);
    int GetKestolInfo(XmlObject& chassis);
    int ProcessVornaObj(const rack* rackRecord, XmlObject& chassis, int index);
    int ProcessPimboObj(const rack* rackRecord, XmlObject& chassis, int index);
    int ProcessQuonObj(const rack* rackRecord, XmlObject& chassis, int index);
    int ProcessBladeObj(const rack* rackRecord, XmlObject& chassis, int index);
    int ProcessSwitchObj(const rack* rackRecord, XmlObject& chassis, int index);
    int DisplayChassisComponent(XmlObject& chassis, int index, int extra);
    static void PROPERTY(XmlObject& parent, const char* name, const char* caption,
                         const char* value, const char* detail);
    // Appends the words of the set bits (setTexts) and clear bits (clearTexts) of bits 0 to
    // count - 1; out holds outSize bytes and is cleared by the caller. Returns count.
    static int GenBitString(char* out, int bits, const char* const* setTexts,
                            const char* const* clearTexts, int count,
                            size_t outSize = kScratchTextSize);
    // The words of a status text: taken from its start up to the first empty word, so a
    // text that begins with a space yields none.
    static std::vector<std::string> SplitStatusWords(const std::string& text);

    // --- Fields (declaration order; the rack tests read them directly) ----------------------
    XrbIpmbInterface ipmbLib;
    rack rackInfo;
    bool dispatchStarted;
    int savedFruCacheMode;
    uint16_t myChassisAddress;
    uint8_t mySlot;
    // Aligned so that the entries' 32- and 16-bit fields are too (3676 = 4 x 919).
    alignas(4) chassis_fru_cache fruCache[XRBIPMB_MAX_CHASSIS];
    int lastKeyType;

  private:
    // The count of dispatch client endings when this navigator started the client.
    unsigned dispatchEndingsAtStart = 0;
    std::string startFailure;

    // Route for the health queries of chassis index: the local chassis (-1) when it is the
    // one this server sits in.
    RACKNAVcode BuildChassisControllerRoute(const rack* rackRecord, _RackAddress* address,
                                            int index);
    void StopDispatcher();
};
