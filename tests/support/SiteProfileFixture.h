#pragma once

// Needs the profile module: include it only from tests that link it.
#include "profile/SiteProfile.h"

// The site profile the tests submit, report and save: every field filled, with markup and an
// ampersand in the title and company, a line break in the description and a password. A test
// changes the fields its case is about.
inline SiteProfile siteProfile()
{
    SiteProfile profile;
    profile.Title = QStringLiteral("Less <than> & more");
    profile.URL = QStringLiteral("http://www.example.com/");
    profile.Keyword = QStringLiteral("tools, hardware");
    profile.Category = QStringLiteral("Business");
    profile.YourName = QStringLiteral("Ann Lee Smith");
    profile.Email = QStringLiteral("ann@example.com");
    profile.Company = QStringLiteral("Acme & Sons");
    profile.Address = QStringLiteral("1 High Street");
    profile.City = QStringLiteral("Springfield");
    profile.postcode = QStringLiteral("12345");
    profile.State = QStringLiteral("Somewhere");
    profile.Country = QStringLiteral("Australia");
    profile.Phone = QStringLiteral("555 0100");
    profile.Fax = QStringLiteral("555 0101");
    profile.Description = QStringLiteral("First line\r\nSecond line");
    profile.WebType = QStringLiteral("General Interest");
    profile.Password = QStringLiteral("secret");
    return profile;
}
