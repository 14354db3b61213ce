/*
 * Builds the values a run sends by passing profile fields through convertString() once each, and
 * keeps two of them raw beside their encoded forms.
 */
#include "submit/EncodedProfile.h"

#include "profile/RemoveCrLf.h"
#include "submit/ConvertString.h"

EncodedProfile setWebDetails(const SiteProfile &profile)
{
    EncodedProfile encoded;
    encoded.title = convertString(profile.Title);
    encoded.url = convertString(profile.URL);
    encoded.keywords = convertString(profile.Keyword);
    encoded.name = convertString(profile.YourName);
    encoded.email = convertString(profile.Email);
    encoded.company = convertString(profile.Company);
    encoded.address = convertString(profile.Address);
    encoded.city = convertString(profile.City);
    encoded.postcode = convertString(profile.postcode);
    encoded.state = convertString(profile.State);
    encoded.country = convertString(profile.Country);
    encoded.phone = convertString(profile.Phone);
    encoded.fax = convertString(profile.Fax);
    // Line breaks must go before encoding, because convertString() copies CR and LF unchanged.
    encoded.description = convertString(removeCrLf(profile.Description));
    encoded.webType = convertString(profile.WebType);
    encoded.password = convertString(profile.Password);
    // Encoding would hide the space a split needs: "First Last" becomes "First+Last".
    encoded.nameAsEntered = profile.YourName;
    encoded.countryAsEntered = profile.Country;
    return encoded;
}
