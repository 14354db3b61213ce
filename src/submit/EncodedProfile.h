#pragma once

#include "profile/SiteProfile.h"

#include <QString>

// The URL-encoded copy of the site profile that one run sends to every engine. Taken once at
// the start of the run, so edits made while it goes on do not reach it.
struct EncodedProfile {
    QString title;
    QString url;
    QString keywords;
    QString name;
    QString email;
    QString company;
    QString address;
    QString city;
    QString postcode;
    QString state;
    QString country;
    QString phone;
    QString fax;
    QString description; // line breaks already turned into spaces
    QString webType;
    QString password;

    // Kept as entered: the name is split into first and last name before encoding, and the
    // country code is looked up by the country's own name.
    QString nameAsEntered;
    QString countryAsEntered;

    bool operator==(const EncodedProfile &) const = default;
};

// The encoded copy of the profile's values, exactly as entered (spaces included).
EncodedProfile setWebDetails(const SiteProfile &profile);
