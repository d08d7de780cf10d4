// The page across sites: the site list, the sites side by side on one time axis, one
// site's day, and the events with the order in which they reached the sites. It reads
// the collector's API only.
#pragma once

namespace hub {

// One raw string, so the text must never contain the closing delimiter. Its loop() awaits
// refresh() and showDay() and only then sets the 2-second timer, so rounds never overlap, and a
// failed request is logged and retried in the next round. Server text goes in through textContent,
// which keeps markup in a site name from being interpreted. draw() takes the time from p[0] and
// mHz from p[2]; a null lifts the pen, leaving a gap. A spread under 20 mHz is widened by 10 each
// way: 49995 to 50005 is drawn on 49985 to 50015.
inline constexpr const char* HUB_PAGE = R"PAGE(<!doctype html>
<html lang="en"><head><meta charset="utf-8"><title>tirvahub: sites</title>
<style>
body{font:14px sans-serif;margin:1em;background:#fff;color:#222}
table{border-collapse:collapse}td,th{padding:2px 8px;border-bottom:1px solid #ddd;text-align:left}
.online{color:#070}.offline{color:#a00}canvas{border:1px solid #ccc;margin:4px 0}
</style></head><body>
<h1>Sites</h1>
<table id="sites"><thead><tr><th>site</th><th>state</th><th>station</th><th>live value</th>
<th>last reading</th><th>last message</th><th>clock</th></tr></thead><tbody></tbody></table>
<h2>Side by side <small>(last 10 minutes, 1-s means)</small></h2>
<canvas id="all" width="1000" height="260"></canvas><div id="legend"></div>
<h2>One site's day <select id="pick"></select> <input id="day" type="date"></h2>
<canvas id="day-chart" width="1000" height="200"></canvas>
<h2>Events</h2><table id="events"><thead><tr><th>first seen</th><th>order of arrival (delay)</th></tr></thead>
<tbody></tbody></table>
<script>
"use strict";
const COLOURS=["#1f77b4","#d62728","#2ca02c","#9467bd","#ff7f0e","#17becf","#8c564b","#e377c2"];
function cell(tr,text,cls){const td=document.createElement("td");td.textContent=text;if(cls)td.className=cls;tr.appendChild(td);}
function hz(mhz){return mhz==null?"no input":(mhz/1000).toFixed(3)+" Hz";}
function draw(canvas,series){
  const g=canvas.getContext("2d");g.clearRect(0,0,canvas.width,canvas.height);
  let t0=Infinity,t1=-Infinity,lo=Infinity,hi=-Infinity;
  for(const s of series)for(const p of s.points){if(p[2]==null)continue;t0=Math.min(t0,p[0]);t1=Math.max(t1,p[0]);
    lo=Math.min(lo,p[2]);hi=Math.max(hi,p[2]);}
  if(!(t1>t0))return;if(hi-lo<20){lo-=10;hi+=10;}
  const x=t=>(t-t0)/(t1-t0)*(canvas.width-60)+50,y=v=>canvas.height-10-(v-lo)/(hi-lo)*(canvas.height-20);
  g.fillStyle="#555";g.fillText((hi/1000).toFixed(3),2,12);g.fillText((lo/1000).toFixed(3),2,canvas.height-4);
  series.forEach((s,i)=>{g.strokeStyle=COLOURS[i%COLOURS.length];g.beginPath();let pen=false;
    for(const p of s.points){if(p[2]==null){pen=false;continue;}if(pen)g.lineTo(x(p[0]),y(p[2]));else g.moveTo(x(p[0]),y(p[2]));pen=true;}
    g.stroke();});
}
async function json(url){const r=await fetch(url);if(!r.ok)throw new Error(url+": "+r.status);return r.json();}
async function refresh(){
  const sites=await json("/api/sites");const body=document.querySelector("#sites tbody");body.replaceChildren();
  const pick=document.getElementById("pick"),chosen=pick.value;
  if(pick.options.length!==sites.length){pick.replaceChildren();for(const s of sites){const o=document.createElement("option");o.textContent=s.site;pick.appendChild(o);}
    if(chosen)pick.value=chosen;}
  for(const s of sites){const tr=document.createElement("tr");tr.className="site";tr.dataset.site=s.site;cell(tr,s.site);
    cell(tr,s.online?"online":"offline",s.online?"online":"offline");cell(tr,s.station||"");cell(tr,hz(s.last_mhz));
    cell(tr,s.last_utc||"");cell(tr,s.last_message||"");
    cell(tr,s.clock_synced?"synced"+(s.clock_error_us>=0?" ±"+(s.clock_error_us/1000).toFixed(1)+" ms":""):"not synced");body.appendChild(tr);}
  const secs=await json("/api/seconds");const names=Object.keys(secs).sort();
  draw(document.getElementById("all"),names.map(n=>({name:n,points:secs[n]})));
  const legend=document.getElementById("legend");legend.replaceChildren();
  names.forEach((n,i)=>{const sp=document.createElement("span");sp.style.color=COLOURS[i%COLOURS.length];sp.textContent=n+" ";legend.appendChild(sp);});
  const events=await json("/api/events");const eb=document.querySelector("#events tbody");eb.replaceChildren();
  for(const e of events){const tr=document.createElement("tr");cell(tr,e.event_utc);
    cell(tr,e.arrivals.map(a=>a.arrival+". "+a.site+" (+"+a.delay_ms+" ms)").join(", "));eb.appendChild(tr);}
}
async function showDay(){
  const site=document.getElementById("pick").value,day=document.getElementById("day").value;if(!site||!day)return;
  const secs=await json("/api/seconds?site="+encodeURIComponent(site)+"&from="+day+"T00:00:00Z&to="+day+"T23:59:59.999Z");
  draw(document.getElementById("day-chart"),[{name:site,points:secs[site]||[]}]);
}
document.getElementById("day").value=new Date().toISOString().slice(0,10);
document.getElementById("pick").onchange=showDay;document.getElementById("day").onchange=showDay;
async function loop(){try{await refresh();await showDay();document.body.dataset.loaded="1";}catch(e){console.log(e);}setTimeout(loop,2000);}
loop();
</script></body></html>
)PAGE";

}  // namespace hub
