#pragma once

// Whom a command runs as: the user, or the administrator through "sudo".
enum class Privileges { user, administrator };
