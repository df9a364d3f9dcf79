#pragma once

class VersionNumber;

// The warnings about the Valet set-up. GUI thread only, like every alert.

// The top-level domain is not "test"; the user may turn this warning off.
void presentTldWarningAlert();
// `version` is older than Valet::minimumVersion.
void presentMinimumValetVersionAlert(const VersionNumber &version);
// Valet's PHP-FPM pool of the linked PHP version is missing.
void presentBrokenPhpFpmAlert();
