#pragma once
#include <QString>

// Addresses of the outside services the program talks to. Each has a shipped default and can be
// replaced without rebuilding through one environment variable (tests point them at loopback):
//
//   VARNEX_SERVER_URL      the maker's server: common services ("Common/..."), installer download
//   VARNEX_CATALOGUE_URL   the maker's catalogue service ("CAPI/..."); default: the maker's server
//   VARNEX_COLLECTORS_URL  the collectors' public site (member pages)
//   VARNEX_UPLOAD_URL      the upload host for item submissions (ftp)
//   VARNEX_SUPPORT_MAIL    the maker's support mail address
//   VARNEX_EBAY_URL, VARNEX_BIDSTART_URL, VARNEX_DELCAMPE_URL   the three auction sites
//
// Every address is returned with a trailing "/", ready for a relative path to be appended.
namespace vx::ServiceAddresses {

QString makerServer();
QString catalogueService();
QString collectorsSite();
QString uploadHost();
// The support page of the maker's server, and the support mail address kept beside it
// (VARNEX_SUPPORT_MAIL; no trailing "/").
QString supportPage();
// The public web sites of the three auction sites searched for an item.
QString eBaySite();
QString bidStartSite();
QString delcampeSite();
QString supportMail();

} // namespace vx::ServiceAddresses
