// A stand-in for the vendor reader libraries: one shared object exporting the RF, 4442, card
// clock and identity-card functions over a card held in memory. Tests copy it under each
// library's name and steer it through fake_* calls.
#include <cstring>
#include <string>
#include <vector>

namespace {
// The RF card is this one block of 32 hex digits. Sector and block numbers are ignored, so a write
// to any block is what every later read returns.
std::string rfBlock(32, '0');
unsigned char ic[64] = {};
int clockAddress = 7;
std::vector<std::string> clockRecords;
bool cleared = false;
} // namespace

extern "C" {

void fake_set_clock_address(int a) {
    clockAddress = a;
}
void fake_add_clock_record(const char* r) {
    clockRecords.emplace_back(r);
}
int fake_clock_records() {
    return int(clockRecords.size());
}
int fake_clock_cleared() {
    return cleared ? 1 : 0;
}
// Clears the whole card and puts the text at offset 32. The text may be at most 32 bytes long, the
// second half of the array.
void fake_set_ic(const char* text) {
    std::memset(ic, 0, sizeof ic);
    std::memcpy(ic + 32, text, std::strlen(text));
}

long rf_init(int, long) {
    return 5;
}
int rf_get_status(long, unsigned char*) {
    return 0;
}
int rf_load_key_hex(long, int, int, const char*) {
    return 0;
}
int rf_card(long, int, unsigned long* snr) {
    *snr = 1;
    return 0;
}
int rf_authentication(long, int, int) {
    return 0;
}
// Copies the 32 digits without a closing zero, which the caller has to provide.
int rf_read_hex(long, int, char* buf) {
    std::memcpy(buf, rfBlock.data(), 32);
    return 0;
}
int rf_write_hex(long, int, const char* hex) {
    rfBlock.assign(hex, 32);
    return 0;
}
int rf_beep(long, int) {
    return 0;
}
int rf_exit(long) {
    return 0;
}

long auto_init(int, long) {
    return 3;
}
int get_status(long, short*) {
    return 0;
}
int chk_4442(long) {
    return 0;
}
// Leaves the output buffer untouched, which does no harm here because csc_4442 accepts any key.
int asc_hex(const char*, unsigned char*, int) {
    return 0;
}
int csc_4442(long, int, unsigned char*) {
    return 0;
}
// Offset and length are taken as given and must stay within the 64 bytes.
int srd_4442(long, int offset, int len, unsigned char* buf) {
    std::memcpy(buf, ic + offset, len);
    return 0;
}
int swr_4442(long, int offset, int len, const unsigned char* data) {
    std::memcpy(ic + offset, data, len);
    return 0;
}
int dv_beep(long, int) {
    return 0;
}
int ic_exit(long) {
    return 0;
}

int Open_ComX(const char*, int) {
    return 0;
}
// Only the set address answers with 0, so a search through the addresses finds exactly one clock.
int SearchAR(int address) {
    return address == clockAddress ? 0 : 1;
}
int SetMode(int, int) {
    return 0;
}
int WriteCardIDRegister(int, const char*, const char*, const char*, const char*, int) {
    return 0;
}
int StorageMode(int, int) {
    return 0;
}
// Hands out the oldest record and drops it; 1 means none is left. strncpy fills up with zeros, so
// the caller's buffer needs 251 bytes.
int ReadRamOne(int, char* record) {
    if (clockRecords.empty())
        return 1;
    std::strncpy(record, clockRecords.front().c_str(), 251);
    clockRecords.erase(clockRecords.begin());
    return 0;
}
// Only notes the call; records not yet read stay in the queue.
int ClearRam(int) {
    cleared = true;
    return 0;
}
int Close_ComX() {
    return 0;
}

int Syn_OpenPort(int) {
    return 0;
}
int Syn_StartFindIDCard(int, unsigned char*, int) {
    return 0;
}
int Syn_SelectIDCard(int, unsigned char*, int) {
    return 0;
}
// A blank record of 200 bytes with just the 18-character number at offset 148.
int Syn_ReadMsg(int, int, unsigned char* record) {
    std::memset(record, ' ', 200);
    std::memcpy(record + 148, "110101199001011234", 18);
    return 0;
}
int Syn_SendSound(int) {
    return 0;
}
int Syn_ClosePort(int) {
    return 0;
}
}
