// SPDX-License-Identifier: GPL-3.0-or-later
#include "drive_setup.h"

#include <stdio.h>
#include <stdlib.h>

#include <sstream>

namespace fakedrive {

namespace {

[[noreturn]] void Refuse(const char* name, const char* value) {
    fprintf(stderr, "fake drive: cannot read %s=%s\n", name, value);
    exit(125);
}

const char* Variable(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? value : "";
}

uint32_t Number(const char* name) {
    const char* value = Variable(name);
    if (*value == '\0') {
        return 0;
    }
    char* end;
    const unsigned long number = strtoul(value, &end, 10);
    if (*end != '\0') {
        Refuse(name, value);
    }
    return static_cast<uint32_t>(number);
}

// "a,b:n,c": each sector with its count after a colon (1 when there is none).
std::map<int32_t, int> SectorList(const char* name) {
    std::map<int32_t, int> sectors;
    std::istringstream items(Variable(name));
    std::string item;
    while (std::getline(items, item, ',')) {
        char* end;
        const long sector = strtol(item.c_str(), &end, 10);
        long count = 1;
        if (*end == ':') {
            count = strtol(end + 1, &end, 10);
        }
        if (item.empty() || *end != '\0') {
            Refuse(name, Variable(name));
        }
        sectors[static_cast<int32_t>(sector)] = static_cast<int>(count);
    }
    return sectors;
}

}  // namespace

DriveSetup ReadDriveSetup() {
    DriveSetup setup;
    if (*Variable("FAKE_DRIVE_DEVICE") != '\0') {
        setup.Device = Variable("FAKE_DRIVE_DEVICE");
    }
    setup.Disc = Variable("FAKE_DRIVE_DISC");
    const std::string tray = Variable("FAKE_DRIVE_TRAY");
    if (tray != "" && tray != "open" && tray != "closed") {
        Refuse("FAKE_DRIVE_TRAY", tray.c_str());
    }
    setup.TrayOpen = tray == "open";
    for (const auto& bad : SectorList("FAKE_DRIVE_BAD")) {
        setup.BadSectors.insert(bad.first);
    }
    setup.FlakySectors = SectorList("FAKE_DRIVE_FLAKY");
    setup.DelayMicroseconds = Number("FAKE_DRIVE_DELAY_US");
    setup.MaxBlocks = Number("FAKE_DRIVE_MAX_BLOCKS");
    const std::string change = Variable("FAKE_DRIVE_CHANGE");
    if (change == "start") {
        setup.ChangedAtStart = true;
    } else if (change.rfind("open:", 0) == 0) {
        char* end;
        setup.ChangeAfterOpens = static_cast<uint32_t>(strtoul(change.c_str() + 5, &end, 10));
        if (*end != '\0' || setup.ChangeAfterOpens == 0) {
            Refuse("FAKE_DRIVE_CHANGE", change.c_str());
        }
    } else {
        setup.ChangeAfterReads = Number("FAKE_DRIVE_CHANGE");
    }
    if (*Variable("FAKE_DRIVE_AFTER_CHANGE") != '\0') {
        setup.AfterChange = Variable("FAKE_DRIVE_AFTER_CHANGE");
    }
    const std::string attention = Variable("FAKE_DRIVE_ATTENTION");
    if (attention != "" && attention != "taken") {
        Refuse("FAKE_DRIVE_ATTENTION", attention.c_str());
    }
    setup.AttentionTaken = attention == "taken";
    setup.Log = Variable("FAKE_DRIVE_LOG");
    return setup;
}

}  // namespace fakedrive
