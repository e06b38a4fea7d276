'use strict';

// Fills the other seats of a table with the dev server's protocol bots, which play every turn at
// once with their first legal move, and waits for the match to end. Used by the online-table
// benchmark and tests beside one real client.
//
//   node bench/online_table_bots.js URL COUNT SEATS FEE [ROOM]
//
// URL is the dev server's base URL (http://127.0.0.1:PORT). Without ROOM the bots join a public
// table of SEATS seats and FEE; with it they join that private room. Prints one line per bot
// when seated and "ended" when every bot has seen end_game; exits 0 then, 1 on an error.

const path = require('node:path');
const { Bot } = require(path.join(__dirname, '..', 'server', 'src', 'socket', 'bot'));

async function account(url, i) {
  const mobile = String(9000000000 + Math.floor(Math.random() * 899999999) + i);
  const body = new URLSearchParams({ mobile_no: mobile, password: 'secret12', main_wallet: '1000', username: `bot${mobile}` });
  const answer = await (await fetch(`${url}/dev/account`, { method: 'POST', body })).json();
  if (answer.status !== 1) throw new Error(`account: ${JSON.stringify(answer)}`);
  return answer.data.token;
}

async function main() {
  const [url, countText, seatsText, feeText, room] = process.argv.slice(2);
  const count = Number(countText);
  const bots = [];
  for (let i = 0; i < count; i++) {
    const bot = new Bot({ url, token: await account(url, i) });
    await bot.connect();
    await bot.join();
    const answer = room ? await bot.joinPrivate(room) : await bot.joinPublic(Number(seatsText), Number(feeText));
    if (answer.status !== 1) throw new Error(`join: ${JSON.stringify(answer)}`);
    console.log(`seated ${bot.seat} ${bot.room}`);
    bots.push(bot);
  }
  await Promise.all(bots.map((bot) => bot.next('end_game')));
  const errors = bots.flatMap((bot) => bot.errors);
  for (const bot of bots) bot.close();
  if (errors.length > 0) throw errors[0];
  console.log('ended');
}

main().then(
  () => process.exit(0),
  (err) => {
    console.error(err.message);
    process.exit(1);
  },
);
