// A stand-in for the fingerprint reader's three libraries: one shared object exporting their
// entry points over a reader held in memory. Tests copy it under each library's name and steer
// it through fake_* calls on the copy named ZAZAPIt.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {
bool present = true;
unsigned char password[4] = {0, 0, 0, 0};
int fingerAfter = 1; // the try at which a finger is there; 0 never
int imageTries = 0;
bool featuresFail = false;
unsigned char features[512] = {};
std::vector<std::vector<int>> opens;
int closes = 0;
std::string bitmap;
int dummyHandle = 0;
} // namespace

extern "C" {

void fake_set_present(int p) {
    present = p != 0;
}
void fake_set_password(const unsigned char* p) {
    std::memcpy(password, p, 4);
}
void fake_set_finger_after(int n) {
    fingerAfter = n;
}
void fake_set_features_fail(int f) {
    featuresFail = f != 0;
}
void fake_set_features(const unsigned char* bytes, int n) {
    std::memset(features, 0, sizeof features);
    std::memcpy(features, bytes, n < 512 ? n : 512);
}
int fake_open_calls() {
    return int(opens.size());
}
// The arguments of open call i after the handle: type, port, baud, packet, device.
int fake_open_argument(int i, int k) {
    return opens.at(i).at(k);
}
int fake_image_tries() {
    return imageTries;
}
int fake_closes() {
    return closes;
}
const char* fake_bitmap_path() {
    return bitmap.c_str();
}

short ZAZOpenDeviceEx(void** handle, int type, int port, int baud, int packet, int device) {
    opens.push_back({type, port, baud, packet, device});
    if (!present)
        return -1;
    *handle = &dummyHandle;
    return 0;
}
short ZAZCloseDeviceEx(void*) {
    ++closes;
    return 0;
}
short ZAZVfyPwd(void*, int address, unsigned char* p) {
    if (address != -1)
        return 1;
    return std::memcmp(p, password, 4) == 0 ? 0 : 1;
}
short ZAZGetImage(void*, int) {
    ++imageTries;
    return fingerAfter > 0 && imageTries >= fingerAfter ? 0 : 2;
}
short ZAZUpImage(void*, int, unsigned char* data, int* length) {
    std::memset(data, 0x11, 256 + 256 * 280);
    *length = 256 + 256 * 280;
    return 0;
}
short ZAZImgData2BMP(unsigned char*, const char* fileName) {
    bitmap = fileName;
    FILE* f = std::fopen(fileName, "wb");
    if (!f)
        return 1;
    std::fputs("BM", f);
    std::fclose(f);
    return 0;
}
short ZAZGenChar(void*, int, int buffer) {
    return featuresFail || buffer != 2 ? 1 : 0;
}
short ZAZUpChar(void*, int, int, unsigned char* data, int* length) {
    if (featuresFail)
        return 1;
    std::memcpy(data, features, 512);
    *length = 512;
    return 0;
}
short ZAZDownChar(void*, int, int, unsigned char*, int) {
    return 0;
}
short ZAZRegModule(void*, int) {
    return 0;
}
short ZAZStoreChar(void*, int, int, int) {
    return 0;
}
short ZAZHighSpeedSearch(void*, int, int, int, int, int*, int*) {
    return 0;
}
short ZAZEmpty(void*, int) {
    return 0;
}
int Match2Fp(unsigned char*, unsigned char*) {
    return 0;
}
int CharMatch(unsigned char*, unsigned char*) {
    return 0;
}
}
