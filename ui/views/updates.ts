// Update check and install for the update notice; the updater is not wired up yet.

export interface UpdateAnswer {
  available: boolean;
  version?: string;
}

/** Asks whether a newer version is offered; never fails. */
export async function checkForUpdate(): Promise<UpdateAnswer> {
  return { available: false };
}

/** Downloads and installs the offered version, then restarts; never fails. */
export async function installUpdate(): Promise<void> {
  return undefined;
}
