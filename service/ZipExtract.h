#pragma once
#include <string>
#include <utility>
#include <vector>

// Extracts every file of the zip archive at archivePath into folder (entries' folders are made
// as needed) and adds each one's path and SHA-256 (hex) to files. false, with the reason in error,
// when the archive cannot be read, an entry is damaged (its checksum included) or an entry's name
// would leave the folder.
bool ExtractZip(const std::string& archivePath, const std::string& folder,
                std::vector<std::pair<std::string, std::string>>& files, std::string& error);
